#include "generation/seals.h"

#include <algorithm>
#include <cmath>

#include "generation/documentrequest.h"
#include "generation/runprofile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "session/session.h"

namespace gen {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;

std::optional<seal::Picture> ReadInto(const std::string& path, std::vector<std::string>& errors) {
  try {
    return seal::ReadSealPicture(path);
  } catch (const VmError& error) {
    errors.push_back(error.what());
    return std::nullopt;
  }
}

}  // namespace

RunSeals ReadRunSeals(const Session& session, const DocumentRequest& request, const RunProfile& profile,
                      std::vector<std::string>& errors) {
  RunSeals seals;
  if (request.seal) {
    const std::optional<int> diameter = seal::DiameterOf(profile.sealDiameter);
    if (!diameter) errors.push_back("发文机关“" + cp936::ToUtf8(profile.name) + "”的" +
                                    seal::DiameterRefusal(cp936::ToUtf8(profile.sealDiameter)));
    else seals.diameterMm = *diameter;
    if (profile.seal.empty())
      errors.push_back("发文机关“" + cp936::ToUtf8(profile.name) +
                       "”还没有印章图片：请在系统设置的“印章…”中选择，或不加盖印章。");
    else
      seals.own = ReadInto(seal::StoredSealPath(session.dataFolder, cp936::ToUtf8(profile.seal)), errors);
  }
  for (const std::string& path : request.jointSeals)
    if (std::optional<seal::Picture> picture = ReadInto(path, errors)) seals.joint.push_back(std::move(*picture));
  if (!request.signatureSeal.empty()) seals.signature = ReadInto(request.signatureSeal, errors);
  return seals;
}

SealRows PlaceSealRows(double diameterPoints, double linePitchPoints) {
  const double p = linePitchPoints, radius = diameterPoints / 2;
  SealRows rows;
  // The fewest empty lines that put the name's middle below the seal's
  // centre with the seal's top on the line above's bottom.
  rows.emptyLines = static_cast<int>(std::floor(radius / p - 0.5)) + 1;
  const double nameMiddle = (rows.emptyLines + 0.5) * p;
  // The seal lowered towards a quarter line above the name's middle, its
  // top no more than half a line below the line above.
  rows.topBelowLineAbove = std::clamp(nameMiddle - radius - p / 4, 0.0, p / 2);
  rows.topFromNameLine = rows.topBelowLineAbove - rows.emptyLines * p;
  rows.linesPerRow = static_cast<int>(std::ceil((diameterPoints + kSealGapMm * kPointsPerMm) / p));
  return rows;
}

SealedSignature SealedSignatureBlock(std::string_view authority, std::string_view date) {
  constexpr double kDateRightIndent = 4;
  SealedSignature block;
  const double dateWidth = GridWidthCharacters(date), nameWidth = GridWidthCharacters(authority);
  block.dateMiddle = kDateRightIndent + dateWidth / 2;
  block.lines.date = SignatureLine{kDateRightIndent, 100};
  SignatureLine name{block.dateMiddle - nameWidth / 2, 100};
  if (name.rightIndent < 0 && nameWidth > 0) {
    // Centred on the date's middle, as wide as twice the room to the
    // right end, half a character to spare so that it never breaks.
    const double room = 2 * block.dateMiddle - 0.5;
    name.scalingPercent = std::max(1, static_cast<int>(std::floor(100 * room / nameWidth)));
    name.rightIndent = block.dateMiddle - nameWidth * name.scalingPercent / 100 / 2;
  }
  block.lines.authorities.push_back(name);
  return block;
}

}  // namespace gen
