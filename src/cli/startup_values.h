#pragma once
// The desktop program's start-up, for the command line's sub-commands that
// work in the user's data folder.

struct CommandLineStartValues {
  bool barcode = false;  // the active profile's `dytm`
};

// Makes the data folder ($XDG_DATA_HOME/kvx), the empty agency-code and
// recipient lists when missing and the template document when missing; sets
// SettingsPath, TemplateFolder and the four standard font names from the
// active profile. Fails with the file layer's messages.
CommandLineStartValues RunCommandLineStartUp();
