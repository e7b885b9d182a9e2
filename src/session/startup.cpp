#include "session/startup.h"

#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "settings/processvalues.h"
#include "settings/profile.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/wordprocessor.h"

void MakeDataFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

void CreateEmptyFileIfMissing(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  if (int error = ReplaceFileAtomically(path, ""))
    throw VmError(CannotCreateFileMessage(path, SystemReason(error)));
}

std::optional<std::string_view> EmbeddedTemplate() {
  std::string_view bytes = wp::EmbeddedTemplateBytes();
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

void ExtractTemplateIfMissing(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  std::optional<std::string_view> bytes = EmbeddedTemplate();
  if (!bytes) throw VmError("Resource free not found");
  if (int error = ReplaceFileAtomically(path, *bytes))
    throw VmError(CannotCreateFileMessage(path, SystemReason(error)));
}

ProfileStartValues ReadProfileStartValues(const std::string& settingsPath) {
  IniFile settings(settingsPath);
  // What a copy of the program killed while writing left behind.
  settings.RemoveStaleTemporaryFiles();
  ProfileStartValues values;
  std::string name = profile::ActiveProfileName(settings);
  if (!name.empty()) {
    values.heiti = settings.ReadString(name, "htzt", "");
    values.kaiti = settings.ReadString(name, "ktzt", "");
    values.fangsong = settings.ReadString(name, "fszt", "");
    values.xiaobiaosong = settings.ReadString(name, "xbszt", "");
  }
  // The barcode switch is read from the profile's section even when the
  // name is empty, as the section of that name.
  values.barcode = settings.ReadBool(name, "dytm", false);
  return values;
}

StartValues RunStartUp() {
  StartValues start;
  start.dataFolder = DataFolder();
  MakeDataFolder(start.dataFolder);
  wp::RemoveStaleConversionFolders();
  start.settingsPath = start.dataFolder + "/kvx.ini";
  SettingsPath = start.settingsPath;
  CreateEmptyFileIfMissing(start.settingsPath + ".jg");
  CreateEmptyFileIfMissing(start.settingsPath + ".fs");
  ExtractTemplateIfMissing(start.dataFolder + "/free.kvx");
  TemplateFolder = start.dataFolder;
  try {
    start.profile = ReadProfileStartValues(start.settingsPath);
  } catch (...) {
    start.settingsFailure = std::current_exception();
    return start;
  }
  HeitiFontName = start.profile.heiti;
  KaitiFontName = start.profile.kaiti;
  FangsongFontName = start.profile.fangsong;
  XiaobiaosongFontName = start.profile.xiaobiaosong;
  return start;
}
