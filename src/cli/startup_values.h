#pragma once
// The desktop program's start-up, for the command line's sub-commands that
// work in the user's data folder.
#include "session/session.h"

struct CommandLineStartValues {
  Session session;       // the command's session, with the desktop's opener
  bool barcode = false;  // the active profile's `dytm`
};

// The program's start-up (RunStartUp); a settings file that cannot be read
// stops the command. Fails with the file layer's messages.
CommandLineStartValues RunCommandLineStartUp();
