/*
 * Finds seals in a page's render by joining red pixels with their eight neighbours into shapes and
 * turning each shape's pixel box into millimetres. A shape is kept only when its shorter side is
 * between the smallest and largest seal size and its longer side is at most twice that. A nearly
 * square shape is one seal, and a longer one becomes two square seals at its ends. The seals are
 * then sorted by rows, then left to right.
 */
#include "check/sealrings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "check/pagefacts.h"

namespace check {

std::vector<Box> SealsOnPage(const Page& page) {
  const Raster& r = page.raster;
  std::vector<Box> seals;
  // An empty raster or a zero scale gives no seals, which also keeps the divisions by pixelsPerMm
  // below from dividing by zero.
  if (r.width <= 0 || r.height <= 0 || r.pixelsPerMm <= 0) return seals;
  // Red pixels joined with their eight neighbours into shapes; each shape
  // by its pixel box.
  std::vector<uint8_t> seen(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
      if (seen[at] || !IsRed(r.pixels[at])) continue;
      int x0 = x, x1 = x, y0 = y, y1 = y;
      seen[at] = 1;
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= r.width || ny >= r.height) continue;
            const size_t n = static_cast<size_t>(ny) * static_cast<size_t>(r.width) + static_cast<size_t>(nx);
            if (seen[n] || !IsRed(r.pixels[n])) continue;
            seen[n] = 1;
            stack.push_back({nx, ny});
          }
      }
      // The +1 puts the far edge after the last pixel. At 10 pixels per mm, pixels 0 to 299 span 0
      // to 30 mm.
      const Box box{x0 / r.pixelsPerMm, y0 / r.pixelsPerMm, (x1 + 1) / r.pixelsPerMm, (y1 + 1) / r.pixelsPerMm};
      const double w = box.Width(), h = box.Height(), side = std::min(w, h), length = std::max(w, h);
      // Take a 30 by 50 mm shape: side is 30 and length is 50, which is at most 60, so it is kept.
      // Since 50 exceeds 37.5, it is split into two 30 mm boxes, one at each end.
      if (side < kSmallestSealMm || side > kLargestSealMm || length > 2 * side) continue;
      if (length <= 1.25 * side) {
        seals.push_back(box);
        continue;
      }
      // Two seals that touch or overlap make one shape, longer than wide:
      // a seal at each end of it.
      if (w > h) {
        seals.push_back({box.x0, box.y0, box.x0 + h, box.y1});
        seals.push_back({box.x1 - h, box.y0, box.x1, box.y1});
      } else {
        seals.push_back({box.x0, box.y0, box.x1, box.y0 + w});
        seals.push_back({box.x0, box.y1 - w, box.x1, box.y1});
      }
    }
  std::sort(seals.begin(), seals.end(), [](const Box& a, const Box& b) {
    // Tops within 5 mm of each other count as one row and are ordered by left edge; otherwise the
    // higher top comes first.
    return std::abs(a.y0 - b.y0) > 5 ? a.y0 < b.y0 : a.x0 < b.x0;
  });
  return seals;
}

}  // namespace check
