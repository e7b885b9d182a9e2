#pragma once
// The values that live for the whole run of the program. Start-up sets
// them; the settings window rewrites the template folder and the font names;
// everything else only reads them.
#include <string>

// Full path of the settings file (data folder + "/kvx.ini").
extern std::string SettingsPath;
// Folder from which the generation takes "free.kvx".
extern std::string TemplateFolder;
// Installed face names (code page 936) of the four standard fonts; empty
// when no suitable font is known.
extern std::string HeitiFontName;
extern std::string KaitiFontName;
extern std::string FangsongFontName;
extern std::string XiaobiaosongFontName;
