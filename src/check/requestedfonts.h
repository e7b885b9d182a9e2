#pragma once
// The fonts a word-processor document asks for in its text: the east Asian
// font of each run of the main text, and of the document's default style.
#include <string>
#include <vector>

#include "check/pagecontent.h"

namespace check {

// From the bytes of a .docx; an empty list when it is not one.
std::vector<RequestedFont> RequestedFontsOfDocx(const std::string& docxBytes);

}  // namespace check
