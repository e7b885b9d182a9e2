#pragma once
// The run's first step: everything that can stop it is checked before any
// number is taken, so that a run that cannot finish leaves the register,
// the settings file and the files at its target as they were.
//
// Errors stop the run with every one of them in one message; warnings are
// put to the host, which may cancel the run (GenerationHost::ConfirmWarnings).
#include <string>
#include <vector>

struct BarcodeRecord;
struct DocumentRequest;
struct RunProfile;
struct Session;
class GenerationHost;
namespace reg {
class Register;
}

struct PreflightFindings {
  std::vector<std::string> errors;    // UTF-8
  std::vector<std::string> warnings;  // UTF-8
  // Attachment slots (1-based) whose files cannot be read (not there, no
  // regular file, no text or no document): already named among the
  // warnings, not again after the run.
  std::vector<int> unopenedAttachmentSlots;

  // The errors as one message, ending in "文档未生成。".
  std::string ErrorMessage() const;
};

// The settings file exists but cannot be read: the message names it. Empty
// when it can be read or is not there (a first start).
std::string UnreadableSettingsMessage(const std::string& settingsPath);

// The request's fields that hold a character no document can hold (U+FFFE,
// U+FFFF), each named as the window labels it: one message per field.
std::vector<std::string> FieldsWithCharactersXmlCannotHold(const DocumentRequest& request);

// The checks, in order: the request's characters, the template, the
// attachment files (those that cannot be read are warnings), a secret document of a kind
// with a copy number that has none, an empty body, characters outside GBK in
// `barcode` (the record the barcode hand-off starts from, null without a
// barcode), the host's target (GenerationHost::CheckOutput), the register
// (reached and writable, with the grants a run needs), the settings file
// (writable, for the numbers stored at the end). The three before the
// target are warnings.
PreflightFindings PreflightRun(const Session& session, const DocumentRequest& request, GenerationHost& host,
                               reg::Register* documentRegister, const BarcodeRecord* barcode = nullptr);

// The warning for a body with no text (every line empty or blank).
inline constexpr const char* kEmptyBodyWarning = "正文为空：生成的公文将没有正文内容。";

// Checks the template document: a regular file, an Office Open XML package
// that opens, with the base style, its paragraphs and its shapes. Fails with
// a message that names the template and says how to get it back (from
// `dataFolder`, where start-up writes it).
void CheckTemplate(const std::string& folder, const std::string& dataFolder);
