#pragma once
// What one running program works with: where its data lives, the template
// it makes documents from, the four standard font names and how a finished
// document is opened. Start-up makes it (RunStartUp); the desktop program
// and the command line hand it to the generation run, the commands and the
// windows, and the settings window changes the template folder and the font
// names in it.
#include <string>

#include "settings/fonts.h"
#include "wordprocessor/desktop.h"

struct Session {
  std::string dataFolder;      // DataFolder()
  std::string settingsPath;    // dataFolder + "/kvx.ini"
  std::string templateFolder;  // the folder of "free.kvx"
  fonts::StandardFontNames fontNames;
  // Opens a shown document; empty: the desktop's word processor.
  wp::DocumentOpener opener;
};
