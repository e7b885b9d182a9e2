/*
 * Joins and splits recipient texts held as code page 936 bytes. AppendRecipient puts a full-width
 * comma between the old text and the new unit. SplitUnits cuts typed text at any of five
 * separators and trims each unit. It walks whole characters, so a separator's bytes are matched
 * only where a character starts.
 */
#include "lists/recipients.h"

#include "platform/codepage.h"
#include "platform/linetext.h"

using namespace cp936::literals;

std::string AppendRecipient(std::string_view text, std::string_view unit) {
  if (text.empty()) return std::string(unit);
  static const std::string separator = "，"_cp936;
  return std::string(text) + separator + std::string(unit);
}

std::vector<std::string> SplitUnits(std::string_view typed) {
  // At each character start these are tried in this order, and the first one that matches ends the
  // current unit.
  static const std::string separators[] = {"，"_cp936, "、"_cp936, "；"_cp936, ",", ";"};
  std::vector<std::string> units;
  std::string unit;
  auto finish = [&] {
    // Without blanks around it: codes up to 32 and ideographic spaces.
    std::string_view t = unit;
    for (;;) {
      if (!t.empty() && static_cast<unsigned char>(t.front()) <= 32) t.remove_prefix(1);
      else if (t.starts_with(kIdeographicSpace)) t.remove_prefix(kIdeographicSpace.size());
      else break;
    }
    for (;;) {
      if (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.remove_suffix(1);
      else if (t.ends_with(kIdeographicSpace)) t.remove_suffix(kIdeographicSpace.size());
      else break;
    }
    if (!t.empty()) units.emplace_back(t);
    unit.clear();
  };
  for (size_t i = 0; i < typed.size();) {
    bool separator = false;
    for (const std::string& s : separators)
      if (typed.substr(i).starts_with(s)) {
        finish();
        i += s.size();
        separator = true;
        break;
      }
    if (separator) continue;
    // Whole characters, so that a separator is never matched across two.
    const size_t length = static_cast<unsigned char>(typed[i]) >= 0x81 && i + 1 < typed.size() ? 2 : 1;
    unit.append(typed.substr(i, length));
    i += length;
  }
  finish();
  return units;
}
