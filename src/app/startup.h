#pragma once
// Start-up: the data folder, the pick-list files that must exist and the
// template document. The main window runs these while it is created.
#include <optional>
#include <string>
#include <string_view>

#include "platform/datafolder.h"

// Creates the folder and its missing parents; the outcome is not reported
// (the first file operation in it reports a failure).
void MakeDataFolder(const std::string& folder);

// Creates an empty file when none exists. Fails with
// "Cannot create file "%s". %s".
void CreateEmptyFileIfMissing(const std::string& path);

// The template document that the program carries, or nothing when this
// build carries none.
std::optional<std::string_view> EmbeddedTemplate();

// Writes the carried template document to `path` when no file is there; an
// existing file is never replaced. Fails with "Resource free not found" or
// "Cannot create file "%s". %s".
void ExtractTemplateIfMissing(const std::string& path);

// What start-up takes from the settings file: the four standard font names
// of the active profile (code page 936) and its barcode switch.
struct ProfileStartValues {
  std::string heiti, kaiti, fangsong, xiaobiaosong;
  bool barcode = false;
};
ProfileStartValues ReadProfileStartValues(const std::string& settingsPath);
