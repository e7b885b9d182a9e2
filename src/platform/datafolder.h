#pragma once
// The user's data folder, where the settings file, the pick lists and the
// template document live: $XDG_DATA_HOME/kvx, normally ~/.local/share/kvx.
#include <string>

std::string DataFolder();
