#pragma once
// Composition of a recipient text from predefined units. Code page 936.
#include <string>
#include <string_view>
#include <vector>

// The unit becomes the text when the text is empty; otherwise it is added
// after the separator "，". No check for duplicates.
std::string AppendRecipient(std::string_view text, std::string_view unit);

// The units of a text typed for the predefined list: split at the
// punctuation that separates units ("，", "、", "；", and "," ";"), each
// without blanks around it; empty parts are dropped.
std::vector<std::string> SplitUnits(std::string_view typed);
