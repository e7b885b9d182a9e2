// vellumark-cli generate REQUEST.json --out OUT.docx | OUT.pdf
// vellumark-cli generate REQUEST.json --out DIR --copy-numbers A-B
//
// The same start-up as the desktop program (data folder, pick-list files,
// template document, the active profile's fonts and barcode switch), then
// the same generation run for the request in the JSON file; the finished
// document is saved as an ordinary .docx, or as its print-ready PDF when the
// output's extension is .pdf. With copy numbers, one document
// per copy is written into DIR, named by its six-digit copy number; the
// first copy takes the serial and barcode numbers and is recorded, the
// others repeat it with their own copy number. Copy files of another
// document in DIR stop the run before anything is taken.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/startup_values.h"
#include "generation/commandlinehost.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "register/documentregister.h"
#include "register/registerlocation.h"

namespace {

constexpr const char* kUsage =
    "usage: vellumark-cli generate REQUEST.json --out OUT.docx|OUT.pdf\n"
    "       vellumark-cli generate REQUEST.json --out DIR --copy-numbers A-B [--yes]";

// More copies than this are made only with --yes: each takes a whole run.
constexpr long kCopiesWithoutConfirmation = 1000;

struct CopyRange {
  long first = 0, last = -1;
  bool Empty() const { return last < first; }
  long Count() const { return Empty() ? 0 : last - first + 1; }
};

// "A-B": two copy numbers of one to six digits, A not 0 and not above B.
std::optional<CopyRange> ParseCopyRange(const std::string& text) {
  const size_t dash = text.find('-');
  const std::string a = text.substr(0, dash), b = dash == std::string::npos ? "" : text.substr(dash + 1);
  if (dash == std::string::npos || !gen::IsCopyNumber(a) || !gen::IsCopyNumber(b) || std::stol(a) > std::stol(b) ||
      std::stol(a) == 0)
    return std::nullopt;
  return CopyRange{std::stol(a), std::stol(b)};
}

// Where copy `n` goes: named by its copy number alone.
std::string CopyPath(const std::string& folder, long n) {
  return (std::filesystem::path(folder) / (gen::CopyNumberText(std::to_string(n)) + ".docx")).string();
}

// Copy files already in the folder belong to another document, unless this
// run makes its registered document again under its number and title (a
// revision): they are never replaced by a different document's copies.
// Checked before anything is taken.
void CheckCopyFilesAreThisDocuments(const DocumentRequest& request, const CopyRange& copies, const std::string& folder,
                                    reg::Register* documentRegister) {
  std::string found;
  for (long n = copies.first; n <= copies.last && found.empty(); ++n) {
    std::error_code ec;
    if (std::filesystem::exists(CopyPath(folder, n), ec)) found = CopyPath(folder, n);
  }
  if (found.empty()) return;
  if (documentRegister) {
    const std::optional<reg::Entry> holder =
        documentRegister->HolderOfSerial(cp936::ToUtf8(request.agencyCode), cp936::ToUtf8(request.numberYear),
                                         cp936::ToUtf8(request.serialNumber));
    if (holder && reg::IsRevisionOf(*holder, cp936::ToUtf8(request.title))) return;
  }
  throw VmError("份号文件 " + found +
                " 已存在，是另一份公文的：份号文件只以份号命名，不同公文的份号文件不能放在同一文件夹。"
                "请改用其他文件夹，或先移走其中的份号文件。文档未生成。");
}

int GenerateCopies(const Session& session, RequestFile& file, const CopyRange& copies, const std::string& folder,
                   reg::Register* documentRegister) {
  CheckCopyFilesAreThisDocuments(file.request, copies, folder, documentRegister);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw VmError(CannotCreateFileMessage(folder, ec.message()));
  for (long n = copies.first; n <= copies.last; ++n) {
    file.request.copyNumber = std::to_string(n);
    const std::string outPath = CopyPath(folder, n);
    CommandLineHost host(session, file, outPath);
    DocumentRequest finished;
    const GenerationOutcome outcome = RunGeneration(session, file.request, host, gen::LocalToday(),
                                                    n == copies.first ? documentRegister : nullptr, &finished);
    if (outcome != GenerationOutcome::Completed) return 1;
    std::printf("%s\n", outPath.c_str());
    std::fflush(stdout);
    if (copies.Count() > 1) std::fprintf(stderr, "份号 %ld：%ld/%ld\n", n, n - copies.first + 1, copies.Count());
    if (n == copies.first) {
      // The later copies repeat the first one's numbers and barcode.
      file.request = finished;
      if (const std::optional<BarcodeRecord> record = host.ConfirmedBarcode()) file.RepeatBarcodeRecord(*record);
    }
  }
  return 0;
}

int Generate(const CliArgs& args) {
  std::string requestPath, outPath;
  CopyRange copies;
  bool confirmed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      outPath = args[++i];
    } else if (args[i] == "--copy-numbers" && i + 1 < args.size()) {
      const std::optional<CopyRange> range = ParseCopyRange(args[++i]);
      if (!range) {
        std::fprintf(stderr,
                     "vellumark-cli generate: --copy-numbers \"%s\": "
                     "份号范围应写作“起-止”，起止均为1至6位数字，起始份号不为0且不大于终止份号，例如 1-20。\n%s\n",
                     args[i].c_str(), kUsage);
        return kUsageExitCode;
      }
      copies = *range;
    } else if (args[i] == "--yes") {
      confirmed = true;
    } else if (requestPath.empty() && !args[i].empty() && args[i][0] != '-') {
      requestPath = args[i];
    } else {
      std::fprintf(stderr, "vellumark-cli generate: unexpected argument \"%s\"\n%s\n", args[i].c_str(), kUsage);
      return kUsageExitCode;
    }
  }
  if (requestPath.empty() || outPath.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageExitCode;
  }
  if (copies.Count() > kCopiesWithoutConfirmation && !confirmed) {
    std::fprintf(stderr,
                 "vellumark-cli generate: --copy-numbers 共 %ld 份，每份都要生成一次文档，耗时较长、占用磁盘较多。"
                 "超过 %ld 份时请加上 --yes 确认。\n%s\n",
                 copies.Count(), kCopiesWithoutConfirmation, kUsage);
    return kUsageExitCode;
  }

  RequestFile file = LoadRequestFile(requestPath, gen::LocalToday());
  const CommandLineStartValues start = RunCommandLineStartUp();
  file.request.barcode = file.barcode.value_or(start.barcode);

  std::unique_ptr<reg::Register> documentRegister;
  try {
    documentRegister = reg::OpenRegister(reg::ConfiguredLocation(start.session.settingsPath));
  } catch (const VmError& error) {
    throw VmError(JoinedSentence(error.what()) + "文档未生成。");
  }
  if (!copies.Empty()) return GenerateCopies(start.session, file, copies, outPath, documentRegister.get());
  CommandLineHost host(start.session, file, outPath);
  switch (RunGeneration(start.session, file.request, host, gen::LocalToday(), documentRegister.get())) {
    case GenerationOutcome::Completed:
      std::printf("%s\n", outPath.c_str());
      return 0;
    case GenerationOutcome::NoProfile:
    case GenerationOutcome::Cancelled:
    case GenerationOutcome::BarcodeNotConfirmed:
      return 1;
  }
  return 1;
}

const CliCommandRegistration kRegistration(
    "generate", "generate REQUEST.json --out OUT.docx|OUT.pdf | --out DIR --copy-numbers A-B [--yes]", Generate);

}  // namespace
