#include "wordprocessor/package.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_set>

#include "platform/errors.h"

namespace wp {
namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void Fail(const std::string& shownPath, const std::string& reason) {
  throw VmError(CannotOpenFileMessage(shownPath, reason));
}

const std::string kEmpty;

}  // namespace

bool IsSafePartName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ResolvePartName(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string> segments;
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    size_t slash = sourcePart.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : sourcePart.substr(0, slash);
    size_t start = 0;
    while (!folder.empty() && start <= folder.size()) {
      size_t end = folder.find('/', start);
      if (end == std::string_view::npos) end = folder.size();
      segments.emplace_back(folder.substr(start, end - start));
      start = end + 1;
    }
  }
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    std::string_view segment = target.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return std::string();
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& s : segments) {
    if (!result.empty()) result += '/';
    result += s;
  }
  return IsSafePartName(result) ? result : std::string();
}

Package Package::FromZip(std::string_view zipBytes, const std::string& shownPath, const PackageLimits& limits) {
  const std::string notDocument = "The file is not a Word document (Office Open XML) or it is damaged.";
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    Fail(shownPath, notDocument);
  }
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    Fail(shownPath, notDocument);
  }
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) Fail(shownPath, notDocument);
  if (static_cast<size_t>(count) > limits.maxParts) {
    Fail(shownPath, "The document holds too many parts (" + std::to_string(count) + ").");
  }

  // First the sizes that the archive declares, so that a zip bomb is turned
  // away before anything is unpacked.
  unsigned long long declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) Fail(shownPath, notDocument);
    if (!(st.valid & ZIP_STAT_NAME)) Fail(shownPath, notDocument);
    std::string_view name(st.name);
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if (!IsSafePartName(name)) {
      Fail(shownPath, "The document holds a part with an unsafe name (\"" + std::string(name) + "\").");
    }
    if (st.valid & ZIP_STAT_SIZE) {
      declared += st.size;
      if (declared > limits.maxUnpackedBytes) {
        Fail(shownPath, "The document unpacks to more than " + std::to_string(limits.maxUnpackedBytes >> 20) +
                            " MB; it is not read.");
      }
    }
  }

  Package package;
  std::unordered_set<std::string> seen;
  size_t total = 0;
  char buffer[65536];
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (!rawName) Fail(shownPath, notDocument);
    std::string name(rawName);
    if (name.back() == '/') continue;
    // Part names are compared without regard to case in a package.
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!seen.insert(folded).second) Fail(shownPath, "The document holds the part \"" + name + "\" twice.");
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) Fail(shownPath, "The part \"" + name + "\" cannot be unpacked.");
    Part part{name, std::string()};
    for (;;) {
      zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
      if (n < 0) Fail(shownPath, "The part \"" + name + "\" cannot be unpacked.");
      if (n == 0) break;
      total += static_cast<size_t>(n);
      if (total > limits.maxUnpackedBytes) {
        Fail(shownPath, "The document unpacks to more than " + std::to_string(limits.maxUnpackedBytes >> 20) +
                            " MB; it is not read.");
      }
      part.bytes.append(buffer, static_cast<size_t>(n));
    }
    package.parts_.push_back(std::move(part));
  }
  return package;
}

std::string WriteDeterministicZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) throw VmError("The document cannot be packed.");
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(target);
    throw VmError("The document cannot be packed.");
  }
  // 1980-01-01 00:00, the earliest time a zip archive can carry.
  const zip_uint16_t dosTime = 0;
  const zip_uint16_t dosDate = (0 << 9) | (1 << 5) | 1;
  bool ok = true;
  for (const auto& [name, bytes] : entries) {
    zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!data) { ok = false; break; }
    zip_int64_t index = zip_file_add(archive, std::string(name).c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) { zip_source_free(data); ok = false; break; }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), dosTime, dosDate, 0);
  }
  if (!ok || zip_close(archive) != 0) {
    if (ok) zip_discard(archive);
    else zip_discard(archive);
    zip_source_free(target);
    throw VmError("The document cannot be packed.");
  }
  std::string out;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
    out.resize(static_cast<size_t>(st.size));
    zip_int64_t n = zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) out.clear();
  }
  zip_source_free(target);
  if (out.empty()) throw VmError("The document cannot be packed.");
  return out;
}

std::string Package::ToZip() const {
  std::vector<ZipEntry> entries;
  entries.reserve(parts_.size());
  for (const Part& p : parts_) entries.emplace_back(p.name, p.bytes);
  return WriteDeterministicZip(entries);
}

bool Package::Has(std::string_view name) const {
  return std::any_of(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; });
}

const std::string& Package::Get(std::string_view name) const {
  for (const Part& p : parts_) {
    if (p.name == name) return p.bytes;
  }
  return kEmpty;
}

void Package::Set(std::string_view name, std::string bytes) {
  for (Part& p : parts_) {
    if (p.name == name) {
      p.bytes = std::move(bytes);
      return;
    }
  }
  parts_.push_back(Part{std::string(name), std::move(bytes)});
}

void Package::Remove(std::string_view name) {
  parts_.erase(std::remove_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; }),
               parts_.end());
}

std::vector<std::string> Package::Names() const {
  std::vector<std::string> names;
  for (const Part& p : parts_) names.push_back(p.name);
  return names;
}

std::string Package::UnusedName(std::string_view stem, std::string_view extension) const {
  for (int n = 1;; ++n) {
    std::string name = std::string(stem) + std::to_string(n) + std::string(extension);
    bool used = false;
    for (const Part& p : parts_) {
      if (p.name.size() == name.size() &&
          std::equal(p.name.begin(), p.name.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        used = true;
        break;
      }
    }
    if (!used) return name;
  }
}

}  // namespace wp
