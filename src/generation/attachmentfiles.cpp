#include "generation/attachmentfiles.h"

#include <exception>
#include <new>

#include "generation/filelines.h"
#include "platform/errors.h"

std::string AttachmentPageText(const std::vector<std::string>& lines) { return JoinLines(lines, "\r\n"); }

AttachmentText ReadAttachment(const std::string& path) {
  AttachmentText result;
  try {
    result.lines = ReadFileLines(path);
  } catch (const std::bad_alloc&) {
    result.lines.clear();
    result.lines.shrink_to_fit();
    result.failure = CannotOpenFileMessage(path, "There is not enough memory to read it.");
  } catch (const std::exception& error) {
    result.failure = error.what();
  }
  return result;
}
