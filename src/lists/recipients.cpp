#include "lists/recipients.h"

#include "platform/codepage.h"

using namespace cp936::literals;

std::string AppendRecipient(std::string_view text, std::string_view unit) {
  if (text.empty()) return std::string(unit);
  static const std::string separator = "，"_cp936;
  return std::string(text) + separator + std::string(unit);
}
