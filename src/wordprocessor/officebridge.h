#pragma once
// The converter's talk with a running LibreOffice through UNO. It lives in
// the module kOfficeModule (officebridge.cpp, linked with LibreOffice's UNO
// libraries), loaded at the first conversion, so that a program that never
// converts loads none of them and a machine without LibreOffice still starts
// the program and gets a message naming what to install.
#include <string>

namespace wp {

constexpr const char* kOfficeModule = "vellumark-office.so";

// How one call to the office ended.
enum class OfficeCall {
  Done,
  NotReached,      // no office answers on the pipe, or its bridge is gone (killed, crashed)
  DocumentFailed,  // the office answers but cannot load or store this document
};

// Connects to the office listening on the UNO pipe `pipeName` (or keeps the
// connection made before). `detail` gets the office's words on failure.
using OfficeConnectEntry = OfficeCall (*)(const std::string& pipeName, std::string* detail);

// Loads the file at `inputUrl` hidden, read-only, without macros and without
// updating links, gives it the title `titleUtf8` when not empty, stores it
// to `outputUrl` through the export filter `filterName` and closes it.
using OfficeConvertEntry = OfficeCall (*)(const std::string& pipeName, const std::string& inputUrl,
                                          const std::string& outputUrl, const std::string& filterName,
                                          const std::string& titleUtf8, std::string* detail);

// Asks the office to end, and forgets the connection.
using OfficeTerminateEntry = void (*)(const std::string& pipeName);

}  // namespace wp
