#pragma once
// Composition of a recipient text from predefined units. Code page 936.
#include <string>
#include <string_view>

// The unit becomes the text when the text is empty; otherwise it is added
// after the separator "，". No check for duplicates.
std::string AppendRecipient(std::string_view text, std::string_view unit);
