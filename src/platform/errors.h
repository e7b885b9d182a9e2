#pragma once
// Errors of the system. Each carries its message in the system's own words,
// as UTF-8 text, ready for the general error report.
#include <stdexcept>
#include <string>
#include <string_view>

// An error that the general error report shows as it stands.
class VmError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Messages of the standard file and conversion failures. `path` and
// `reason` are UTF-8.
std::string CannotOpenFileMessage(std::string_view path, std::string_view reason);
std::string CannotCreateFileMessage(std::string_view path, std::string_view reason);
std::string UnableToWriteMessage(std::string_view path);
// "Unable to write to %s." followed by the reason, when there is one.
std::string UnableToWriteMessage(std::string_view path, std::string_view reason);
std::string NotValidIntegerMessage(std::string_view text);
// What the user is told when memory ran out (a bare std::bad_alloc says
// nothing): the step stopped, nothing stored was changed by it.
std::string OutOfMemoryMessage();

// `text` made ready to have another sentence follow it: trailing blanks
// dropped and a full stop added unless it ends with one ("。", "！", "？",
// ".", "!", "?"), so that a server's message and the system's next sentence
// do not run together.
std::string JoinedSentence(std::string_view text);

// The system's reason text for an errno value ("No such file or directory").
std::string SystemReason(int errnoValue);

// Converts text to a whole number the one way the system does everywhere:
// optional blanks, optional sign, decimal digits, or "0x"/"$" hexadecimal.
// Fails with "'%s' is not a valid integer value".
int StrToInt(std::string_view text);
long long StrToInt64(std::string_view text);

// The same conversion that answers with `fallback` instead of failing.
int StrToIntDef(std::string_view text, int fallback);
