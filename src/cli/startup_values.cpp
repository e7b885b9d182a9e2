#include "cli/startup_values.h"

#include "session/startup.h"

CommandLineStartValues RunCommandLineStartUp() {
  CommandLineStartValues values;
  const StartValues start = RunStartUp(values.session);
  if (start.settingsFailure) std::rethrow_exception(start.settingsFailure);
  values.barcode = start.barcode;
  return values;
}
