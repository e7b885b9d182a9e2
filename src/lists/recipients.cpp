#include "lists/recipients.h"

#include "platform/codepage.h"

std::string AppendRecipient(std::string_view text, std::string_view unit) {
  if (text.empty()) return std::string(unit);
  static const std::string separator = cp936::FromUtf8("，");
  return std::string(text) + separator + std::string(unit);
}
