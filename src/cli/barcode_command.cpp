// vellumark-cli barcode: encodes a file's bytes as the barcode window does
// and writes the symbol's print bitmap as a one-bit PNG.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "barcode/pdf417encoder.h"
#include "barcode/pdf417symbol.h"
#include "barcode/printpicture.h"
#include "cli/command.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

constexpr const char* kUsage = "barcode --in FILE --out OUT.png|- [--info]";

int Run(const CliArgs& args) {
  std::string in;
  std::string out;
  bool info = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--in" && i + 1 < args.size()) {
      in = args[++i];
    } else if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--info") {
      info = true;
    } else {
      std::fprintf(stderr, "usage: vellumark-cli %s\n", kUsage);
      return kUsageExitCode;
    }
  }
  if (in.empty() || (out.empty() && !info)) {
    std::fprintf(stderr, "usage: vellumark-cli %s\n", kUsage);
    return kUsageExitCode;
  }

  // A symbol carries at most 5,420 bytes: a longer file is not read.
  const std::optional<std::string> bytes =
      ReadInputFile(in, static_cast<size_t>(TPDF417Request::MaxDataLength), "The text is too big");

  // The barcode window's settings: automatic level, aspect ratio 0.5, row
  // height 3, dot size 1, line height 3.
  TPDF417Symbol symbol;
  TPDF417SymbolInfo symbolInfo;
  symbol.Encode(*bytes, TPDF417Shape{}, &symbolInfo);

  if (!out.empty()) {
    const std::string png = PngOfPrintPicture(MakePrintPicture(symbol, 3, 1));
    if (out == "-") {
      if (std::fwrite(png.data(), 1, png.size(), stdout) != png.size() || std::fflush(stdout) != 0) {
        throw VmError(UnableToWriteMessage(out));
      }
    } else if (int failure = ReplaceFileAtomically(out, png); failure != 0) {
      throw VmError(CannotCreateFileMessage(out, SystemReason(failure)));
    }
  }
  if (info) {
    std::string line = "columns=" + std::to_string(symbolInfo.Columns) + " rows=" + std::to_string(symbolInfo.Rows) +
                       " level=" + std::to_string(symbolInfo.Level) + " codewords=";
    for (size_t i = 0; i < symbolInfo.Codewords.size(); ++i) {
      if (i > 0) line += ',';
      line += std::to_string(symbolInfo.Codewords[i]);
    }
    // With the picture on standard output the line goes to standard error.
    std::fprintf(out == "-" ? stderr : stdout, "%s\n", line.c_str());
  }
  return 0;
}

const CliCommandRegistration kRegistration("barcode", kUsage, Run);

}  // namespace
