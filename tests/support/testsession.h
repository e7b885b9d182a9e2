#pragma once
// The session a test works in, over a data folder of its own.
#include <string>

#include "session/session.h"

// The session start-up makes in `dataFolder` before it reads the settings
// file: the folder's "kvx.ini", the folder as the template folder, no font
// names, and the desktop's opener.
inline Session SessionIn(const std::string& dataFolder) {
  Session session;
  session.dataFolder = dataFolder;
  session.settingsPath = dataFolder + "/kvx.ini";
  session.templateFolder = dataFolder;
  return session;
}
