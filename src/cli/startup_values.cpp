#include "cli/startup_values.h"

#include "session/startup.h"

CommandLineStartValues RunCommandLineStartUp() {
  const StartValues start = RunStartUp();
  if (start.settingsFailure) std::rethrow_exception(start.settingsFailure);
  return CommandLineStartValues{start.profile.barcode};
}
