#pragma once
// Pictures of the checked pages with the failing places drawn on them.
#include <QImage>
#include <string>
#include <vector>

#include "check/layoutcheck.h"

namespace check {

// The page's render with a red frame and label at every place a failing
// (or not required) rule points at.
QImage MarkedPage(const CheckReport& report, int page);

// The pages that carry a mark.
std::vector<int> MarkedPages(const CheckReport& report);

// Writes page-N.png into `folder` (made when missing) for each marked page;
// returns the paths. Fails with a CheckError when a file cannot be written.
std::vector<std::string> WriteMarkedPages(const CheckReport& report, const std::string& folder);

}  // namespace check
