#include "cli/startup_values.h"

#include "app/startup.h"
#include "settings/processvalues.h"
#include "wordprocessor/desktop.h"

// The main window's start-up without the window: the same functions in the
// same order.
CommandLineStartValues RunCommandLineStartUp() {
  const std::string folder = DataFolder();
  MakeDataFolder(folder);
  wp::RemoveStaleConversionFolders();
  SettingsPath = folder + "/kvx.ini";
  CreateEmptyFileIfMissing(SettingsPath + ".jg");
  CreateEmptyFileIfMissing(SettingsPath + ".fs");
  ExtractTemplateIfMissing(folder + "/free.kvx");
  const ProfileStartValues values = ReadProfileStartValues(SettingsPath);
  TemplateFolder = folder;
  HeitiFontName = values.heiti;
  KaitiFontName = values.kaiti;
  FangsongFontName = values.fangsong;
  XiaobiaosongFontName = values.xiaobiaosong;
  return CommandLineStartValues{values.barcode};
}
