#include "app/formdraft.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/errors.h"
#include "platform/files.h"

namespace {

constexpr int kDraftVersion = 1;
constexpr size_t kMaxDraftBytes = size_t{64} << 20;

void WriteJson(const std::string& path, const nlohmann::json& json, const char* what) {
  const int error =
      ReplaceFileAtomically(path, json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  if (error) throw VmError(std::string("无法保存") + what + "（" + path + "）：" + SystemReason(error) + "。");
}

// The file's JSON; nothing when there is no file. A file that is there but
// not JSON of the expected shape is moved aside and reported.
std::optional<nlohmann::json> ReadJson(const std::string& path, const char* what,
                                       bool (*expected)(const nlohmann::json&)) {
  int error = 0;
  const std::optional<std::string> bytes = ReadFileBytes(path, &error, kMaxDraftBytes);
  if (!bytes) {
    if (error == ENOENT) return std::nullopt;
    throw VmError(std::string("无法读取") + what + "（" + path + "）：" + SystemReason(error) + "。");
  }
  nlohmann::json json = nlohmann::json::parse(*bytes, nullptr, false);
  if (!json.is_discarded() && expected(json)) return json;
  const std::string aside = path + ".damaged";
  const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
  throw VmError(std::string(what) + "（" + path + "）已损坏，无法恢复。" +
                (moved ? "原文件已改名为 " + aside + " 保留。" : std::string()));
}

bool IsFieldObject(const nlohmann::json& json) {
  return json.is_object() && std::all_of(json.begin(), json.end(), [](const auto& v) { return v.is_string(); });
}

bool IsDraft(const nlohmann::json& json) {
  return json.is_object() && json.contains("fields") && IsFieldObject(json["fields"]) &&
         (!json.contains("baseline") || IsFieldObject(json["baseline"]));
}

bool IsPathList(const nlohmann::json& json) {
  return json.is_array() && std::all_of(json.begin(), json.end(), [](const auto& v) { return v.is_string(); });
}

}  // namespace

std::string FormDraftPath(const std::string& dataFolder) { return dataFolder + "/draft.json"; }
std::string RecentDocumentsPath(const std::string& dataFolder) { return dataFolder + "/recent.json"; }

void SaveFormDraft(const std::string& path, const FormDraft& draft) {
  nlohmann::json json;
  json["version"] = kDraftVersion;
  json["fields"] = draft.fields;
  if (draft.baseline) json["baseline"] = *draft.baseline;
  WriteJson(path, json, "表单草稿");
}

std::optional<FormDraft> LoadFormDraft(const std::string& path) {
  const std::optional<nlohmann::json> json = ReadJson(path, "表单草稿", IsDraft);
  if (!json) return std::nullopt;
  FormDraft draft;
  draft.fields = (*json)["fields"].get<FormFields>();
  if (json->contains("baseline")) draft.baseline = (*json)["baseline"].get<FormFields>();
  return draft;
}

bool HoldsUnsavedWork(const FormFields& form, const FormFields& baseline, const std::vector<std::string>& keptFields) {
  auto text = [](const FormFields& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
  };
  auto kept = [&](const std::string& name) {
    return std::find(keptFields.begin(), keptFields.end(), name) != keptFields.end();
  };
  for (const FormFields* side : {&form, &baseline})
    for (const auto& [name, value] : *side)
      if (!kept(name) && text(form, name) != text(baseline, name)) return true;
  return false;
}

std::vector<std::string> LoadRecentDocuments(const std::string& path) {
  const std::optional<nlohmann::json> json = ReadJson(path, "最近生成的公文列表", IsPathList);
  if (!json) return {};
  std::vector<std::string> paths = json->get<std::vector<std::string>>();
  if (paths.size() > kRecentDocuments) paths.resize(kRecentDocuments);
  return paths;
}

std::vector<std::string> RememberRecentDocument(const std::string& path, const std::string& written) {
  std::vector<std::string> paths;
  try {
    paths = LoadRecentDocuments(path);
  } catch (const VmError&) {
    // A damaged list was moved aside; the new one starts with this document.
  }
  paths.erase(std::remove(paths.begin(), paths.end(), written), paths.end());
  paths.insert(paths.begin(), written);
  if (paths.size() > kRecentDocuments) paths.resize(kRecentDocuments);
  WriteJson(path, nlohmann::json(paths), "最近生成的公文列表");
  return paths;
}
