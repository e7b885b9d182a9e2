#include "generation/preflight.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "barcode/barcoderecord.h"
#include "generation/composition.h"
#include "generation/documentkind.h"
#include "generation/documentrequest.h"
#include "generation/filelines.h"
#include "generation/generationrun.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "register/documentregister.h"
#include "session/session.h"
#include "wordprocessor/wordprocessor.h"

using namespace cp936::literals;

namespace {

// The template's fixed paragraphs and shapes that the run addresses.
constexpr int kTemplateParagraphs = 19;
constexpr int kTemplateShapes = 6;
constexpr size_t kMaxTemplateBytes = size_t{32} << 20;

// How much of a file's beginning tells what kind of document it is
// (wp::KindOfDocument).
constexpr size_t kDocumentKindBytes = 128;

// Why an attachment file cannot be read, as far as it shows without reading
// it: it cannot be opened or is no regular file; a text file (by its name)
// is too long or no text; any other file is no document the word processor
// reads, by its first bytes. Empty when it may be read: reading a document
// (which may take a conversion) waits for the run.
std::string AttachmentReadFailure(const std::string& path) {
  if (IsTextFileName(path)) {
    int error = 0;
    const std::optional<std::string> bytes = ReadFileBytes(path, &error, kMaxTextFileBytes);
    if (!bytes) {
      if (error == EISDIR || error == EINVAL) return "不是普通文件";
      if (error == EFBIG) return "大于 " + std::to_string(kMaxTextFileBytes >> 20) + " MB，不能作为文本读取";
      return SystemReason(error);
    }
    return cp936::FromTextFile(*bytes) ? "" : "不是文本文件（UTF-8、UTF-16 或 GBK）";
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char head[kDocumentKindBytes];
  const ssize_t got = regular ? ::read(fd, head, sizeof head) : 0;
  const int readError = errno;
  ::close(fd);
  if (!regular) return "不是普通文件";
  if (got < 0) return SystemReason(readError);
  if (wp::KindOfDocument(std::string_view(head, static_cast<size_t>(got))) == wp::DocumentKind::Unknown)
    return "不是文档（Word 97-2003、RTF、Office Open XML 或 OpenDocument）";
  return "";
}

}  // namespace

std::string PreflightFindings::ErrorMessage() const {
  std::string text;
  for (const std::string& e : errors) text += (text.empty() ? "" : "\n") + e;
  return text + (text.empty() ? "" : "\n") + "文档未生成。";
}

std::string UnreadableSettingsMessage(const std::string& settingsPath) {
  const int fd = ::open(settingsPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::string reason;
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) reason = "不是普通文件";
    ::close(fd);
  } else if (errno != ENOENT) {
    reason = SystemReason(errno);
  }
  if (reason.empty()) return "";
  return "设置文件 " + settingsPath + " 无法读取（" + reason + "），其中的发文单位信息用不上。请检查该文件及其权限。";
}

std::vector<std::string> FieldsWithCharactersXmlCannotHold(const DocumentRequest& r) {
  std::vector<std::string> found;
  auto check = [&](const std::string& label, const std::string& gbk) {
    if (const auto c = cp936::CharacterXmlCannotHold(cp936::ToUtf8(gbk)))
      found.push_back("“" + label + "”中有字符 " + *c + "，公文文档中不能含有该字符，请删去后再生成。");
  };
  auto checkAll = [&](const std::string& label, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
      if (cp936::CharacterXmlCannotHold(cp936::ToUtf8(t))) return check(label, t);
  };
  check("密级", r.secrecyLevel);
  check("保密期限", r.secrecyPeriod);
  check("紧急程度", r.urgency);
  check("机关代字", r.agencyCode);
  check("年份", r.numberYear);
  check("序号", r.serialNumber);
  check("成文日期", r.dateYear + r.dateMonth + r.dateDay);
  check("标题", r.title);
  check("主送机关", r.mainRecipients);
  check("抄送机关", r.copyRecipients);
  for (size_t k = 0; k < r.attachmentNames.size(); ++k) check("附件" + std::to_string(k + 1) + "名称", r.attachmentNames[k]);
  check("附注", r.note);
  checkAll("正文", r.bodyLines);
  check("印发日期", r.printingDate);
  check("份数", r.copies);
  check("份号", r.copyNumber);
  checkAll("签发人", r.signers);
  checkAll("联合发文机关", r.jointAuthorities);
  return found;
}

void CheckTemplate(const std::string& folder, const std::string& dataFolder) {
  const std::string path = folder + "/free.kvx";
  std::string reason;
  try {
    const std::string bytes =
        ReadInputFile(path, kMaxTemplateBytes,
                      CannotOpenFileMessage(path, "The file is larger than a template document can be."));
    if (wp::KindOfDocument(bytes) != wp::DocumentKind::OfficeOpenXml)
      throw VmError(CannotOpenFileMessage(path, "The file is not a Word document (Office Open XML)."));
    wp::Application checker;
    wp::Document document = checker.Documents().Add(path);
    document.Styles().Item("正文"_cp936);
    if (document.Paragraphs().Count() < kTemplateParagraphs || document.Shapes().Count() < kTemplateShapes) {
      throw VmError("The template has " + std::to_string(document.Paragraphs().Count()) + " paragraphs and " +
                    std::to_string(document.Shapes().Count()) + " shapes; it needs at least " +
                    std::to_string(kTemplateParagraphs) + " and " + std::to_string(kTemplateShapes) + ".");
    }
    checker.Quit(wp::wdDoNotSaveChanges);
    return;
  } catch (const std::bad_alloc&) {
    reason = "There is not enough memory to read it.";
  } catch (const std::exception& error) {
    reason = error.what();
  }
  const std::string restore = folder == dataFolder
                                  ? "请删除该文件，程序下次启动时会重新写出模板。"
                                  : "请把完好的模板文件 free.kvx（可从数据文件夹 " + dataFolder + " 复制）放入 " + folder + "。";
  throw VmError("模板文件 free.kvx 缺失或已损坏，无法生成公文（" + path + "）：" + reason + "\n" + restore);
}

PreflightFindings PreflightRun(const Session& session, const DocumentRequest& request, GenerationHost& host,
                               reg::Register* documentRegister, const BarcodeRecord* barcode) {
  PreflightFindings findings;
  findings.errors = FieldsWithCharactersXmlCannotHold(request);
  try {
    CheckTemplate(session.templateFolder, session.dataFolder);
  } catch (const VmError& error) {
    findings.errors.push_back(error.what());
  }
  for (size_t k = 0; k < request.attachmentPaths.size(); ++k) {
    const std::string& path = request.attachmentPaths[k];
    if (path.empty()) continue;
    const std::string failure = AttachmentReadFailure(path);
    if (failure.empty()) continue;
    const std::string name = k < request.attachmentNames.size() ? cp936::ToUtf8(request.attachmentNames[k]) : "";
    findings.warnings.push_back("附件" + std::to_string(k + 1) + "：" + name + "（" + path + "）无法读取：" + failure +
                                "。其附件页将只有标题。");
    findings.unopenedAttachmentSlots.push_back(static_cast<int>(k + 1));
  }
  // Only a kind that prints a copy number is asked for one (an order's
  // head has no place for it).
  if (!request.secrecyLevel.empty() && gen::KindUsesField(request.kind, "copyNumber") &&
      gen::CopyNumberText(request.copyNumber).empty())
    findings.warnings.push_back(gen::kCopyNumberMissingWarning);
  if (std::ranges::all_of(request.bodyLines, [](const std::string& line) { return gen::TrimmedName(line).empty(); }))
    findings.warnings.push_back(kEmptyBodyWarning);
  if (barcode) {
    if (const auto warning = CharactersOutsideGbkWarning(*barcode)) findings.warnings.push_back(warning->message);
  }
  const std::string output = host.CheckOutput();
  if (!output.empty()) findings.errors.push_back(output);
  if (documentRegister) {
    try {
      documentRegister->CheckWritable();
    } catch (const VmError& error) {
      findings.errors.push_back("发文登记库 " + documentRegister->ShownName() + " 无法写入：" +
                                JoinedSentence(error.what()));
    }
  }
  if (host.StoresNumbers()) {
    if (const int error = CheckCanWriteBeside(session.settingsPath))
      findings.errors.push_back("设置文件 " + session.settingsPath + " 无法写入（" + SystemReason(error) +
                                "），发文序号无法保存。");
  }
  return findings;
}
