#include "cli/startup_values.h"

#include <QStandardPaths>
#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "settings/processvalues.h"
#include "settings/profile.h"
#include "wordprocessor/wordprocessor.h"

namespace {

void CreateEmptyIfMissing(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  if (int error = ReplaceFileAtomically(path, ""))
    throw VmError(CannotCreateFileMessage(path, SystemReason(error)));
}

}  // namespace

CommandLineStartValues RunCommandLineStartUp() {
  // The data folder, as the desktop program finds it: $XDG_DATA_HOME/kvx.
  const std::string folder =
      (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kvx").toStdString();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  SettingsPath = folder + "/kvx.ini";
  CreateEmptyIfMissing(SettingsPath + ".jg");
  CreateEmptyIfMissing(SettingsPath + ".fs");
  // The template document, written from the carried one when missing; an
  // existing file is never replaced.
  const std::string templatePath = folder + "/free.kvx";
  std::error_code ec;
  if (!std::filesystem::exists(templatePath, ec))
    if (int error = ReplaceFileAtomically(templatePath, wp::EmbeddedTemplateBytes()))
      throw VmError(CannotCreateFileMessage(templatePath, SystemReason(error)));
  TemplateFolder = folder;
  // The active profile's standard fonts and barcode switch.
  IniFile settings(SettingsPath);
  const std::string name =
      settings.ReadString(profile::kMainSection, profile::kActiveProfileKey, profile::NoProfileName());
  if (!name.empty()) {
    HeitiFontName = settings.ReadString(name, "htzt", "");
    KaitiFontName = settings.ReadString(name, "ktzt", "");
    FangsongFontName = settings.ReadString(name, "fszt", "");
    XiaobiaosongFontName = settings.ReadString(name, "xbszt", "");
  }
  return CommandLineStartValues{settings.ReadBool(name, "dytm", false)};
}
