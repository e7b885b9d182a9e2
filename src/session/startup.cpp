/*
 * Start-up runs in a fixed order. RunStartUp fills the session's data folder and settings path,
 * makes sure the two empty list files and the template document exist, and only then reads the
 * active profile's values from the settings file. A VmError from a failed file write passes out of
 * RunStartUp. Anything thrown while reading the profile is caught and kept in StartValues instead,
 * so the session keeps its earlier font names and the start values stay at their defaults.
 */
#include "session/startup.h"

#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "settings/profile.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/wordprocessor.h"

// The error code keeps create_directories from throwing; a failure is left for the first file
// write in the folder to report.
void MakeDataFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

void CreateEmptyFileIfMissing(const std::string& path) {
  std::error_code ec;
  // An error from exists() counts as no file, so the write below is still tried and reports the
  // real problem.
  if (std::filesystem::exists(path, ec)) return;
  if (int error = ReplaceFileAtomically(path, ""))
    throw VmError(CannotCreateFileMessage(path, SystemReason(error)));
}

std::optional<std::string_view> EmbeddedTemplate() {
  std::string_view bytes = wp::EmbeddedTemplateBytes();
  // An empty byte view is taken to mean that this build carries no template.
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
    values.fontNames.heiti = settings.ReadString(name, "htzt", "");
    values.fontNames.kaiti = settings.ReadString(name, "ktzt", "");
    values.fontNames.fangsong = settings.ReadString(name, "fszt", "");
    values.fontNames.xiaobiaosong = settings.ReadString(name, "xbszt", "");
  }
  // The barcode switch is read from the profile's section even when the
  // name is empty, as the section of that name.
  values.barcode = settings.ReadBool(name, "dytm", false);
  values.layout2012 = profile::UsesStandardLayout(settings, name);
  return values;
}

StartValues RunStartUp(Session& session) {
  StartValues start;
  session.dataFolder = DataFolder();
  MakeDataFolder(session.dataFolder);
  wp::RemoveStaleConversionFolders();
  session.settingsPath = session.dataFolder + "/kvx.ini";
  CreateEmptyFileIfMissing(session.settingsPath + ".jg");
  CreateEmptyFileIfMissing(session.settingsPath + ".fs");
  ExtractTemplateIfMissing(session.dataFolder + "/free.kvx");
  session.templateFolder = session.dataFolder;
  try {
    const ProfileStartValues profile = ReadProfileStartValues(session.settingsPath);
    session.fontNames = profile.fontNames;
    start.barcode = profile.barcode;
    start.layout2012 = profile.layout2012;
  } catch (...) {
    start.settingsFailure = std::current_exception();
  }
  return start;
}
