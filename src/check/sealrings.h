#pragma once
// Seals (印章) on a printed page, found in its render: red shapes 25 to
// 65 mm across and about as tall as wide (a seal's ring), each by the box
// around it. The mark's characters, the red lines and the party star are
// smaller, longer or flatter, and are not taken for seals. Two seals that
// touch make one shape up to twice as long as wide: a seal at each end.
#include <vector>

#include "check/pagecontent.h"

namespace check {

inline constexpr double kSmallestSealMm = 25, kLargestSealMm = 65;

// The seals of a page, in reading order (by rows, then left to right).
std::vector<Box> SealsOnPage(const Page& page);

}  // namespace check
