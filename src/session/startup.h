#pragma once
// Start-up: the data folder, the pick-list files that must exist, the
// template document and the active profile's start values. The main window
// runs it while it is created, the command line before a command that works
// in the data folder.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datafolder.h"
#include "session/session.h"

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
  fonts::StandardFontNames fontNames;
  bool barcode = false;
  bool layout2012 = false;  // the profile's page layout is GB/T 9704-2012's (bs=2012)
};
ProfileStartValues ReadProfileStartValues(const std::string& settingsPath);

// What start-up leaves for the program besides the session.
struct StartValues {
  bool barcode = false;  // the active profile's barcode switch
  bool layout2012 = false;  // and its page layout
  // Why the settings file could not be read for the profile's values (they
  // are then the defaults); empty when it was read. The window goes on
  // without them, the command line stops.
  std::exception_ptr settingsFailure;
};

// The program's start-up: makes the data folder, removes what killed
// conversions left, creates the empty agency-code and recipient lists and
// the template document when missing; last reads the active profile's
// start values. Fills `session` as it goes: the data folder and the
// settings path first, the data folder as the template folder once the
// template is there, last the active profile's font names; its opener is
// left as it is. Fails with the file layer's messages, except for the
// settings file (StartValues::settingsFailure).
StartValues RunStartUp(Session& session);
