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

// The signature under a seal (7.3.5.1): the date 右空四字 and the name
// centred above it, in characters of the body's line from the right edge;
// a name too long to stand centred on the date within the line is
// condensed to fit. `dateMiddle`: the date's middle from the line's right
// end, in characters, where the seal's centre stands.
struct SealedSignature {
  SignatureLayout lines;
  double dateMiddle = 0;
};
SealedSignature SealedSignatureBlock(std::string_view authority, std::string_view date);

// The clear space kept between two seals side by side or above each
// other (mm).
inline constexpr double kSealGapMm = 3;

}  // namespace gen
