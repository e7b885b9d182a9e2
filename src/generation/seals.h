#pragma once
// Seals (印章) in a generated document, GB/T 9704-2012 7.3.5: the pictures a
// run presses on its signature, read before any number is taken, and
// where they stand, in the page's figures. The run (generationrun.cpp)
// writes them; everything here is plain arithmetic and file reading.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generation/composition.h"
#include "settings/sealpicture.h"

struct DocumentRequest;
struct RunProfile;
struct Session;

namespace gen {

// The seal pictures of one run, decoded, and their diameter.
struct RunSeals {
  std::optional<seal::Picture> own;      // the active profile's
  std::vector<seal::Picture> joint;      // one for each joint authority, in order
  std::optional<seal::Picture> signature;  // an order's signer's signature seal
  double diameterMm = seal::kDefaultDiameterMm;
};

// Reads every seal the request asks for. What stops the run (no seal in
// the profile, a picture that cannot be used, a diameter out of range) is
// added to `errors`, in the system's words; the run then stops before any
// number is taken.
RunSeals ReadRunSeals(const Session& session, const DocumentRequest& request, const RunProfile& profile,
                      std::vector<std::string>& errors);

// A seal over its authority's name and the date (7.3.5.1), in lines of the
// grid: the name stands `emptyLines` empty lines below the line above the
// signature (the body's last or the attachment note's), and the seal's top
// `topBelowLineAbove` points below that line's bottom, no more than half a
// line (the standard allows one), so that the name's middle lies a little
// below the seal's centre and the date under it.
struct SealRows {
  int emptyLines = 0;
  double topBelowLineAbove = 0;  // points
  // The seal's top relative to its name line's top (negative: above it).
  double topFromNameLine = 0;
  // From one row of names to the next (joint issuing), in lines: the
  // seals of two rows clear of each other.
  int linesPerRow = 0;
};
SealRows PlaceSealRows(double diameterPoints, double linePitchPoints);

// The names and the date under their seals (7.3.5.1): the date 右空四字;
// one seal on each name, the seals in columns `diameter + kSealGapMm`
// apart, the last column's centre on the date's middle (so that the last
// seal presses on the last name and the date), as many columns as the
// type area holds to its left; the rows full from the first, the last
// row's names in the rightmost columns. Each name is centred on its
// seal, condensed when it is too wide for its room (between its
// neighbours, or within the line for one authority). One authority is
// the case of one column.
struct SealedName {
  int row = 0;
  double centre = 0;  // points from the type area's left edge
  int scalingPercent = 100;
};
struct SealedSignature {
  std::vector<SealedName> names;  // in the authorities' order
  int rows = 1;
  double dateRightIndent = 4;  // characters
};
SealedSignature PlaceSealedSignature(const std::vector<std::string>& authorities, std::string_view date,
                                     double lineWidthPoints, double characterPoints, double diameterPoints);

// The clear space kept between two seals side by side or above each
// other (mm).
inline constexpr double kSealGapMm = 3;

}  // namespace gen
