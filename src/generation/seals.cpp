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
  if (request.seal || !request.signatureSeal.empty()) {
    const std::optional<int> diameter = seal::DiameterOf(profile.sealDiameter);
    if (!diameter) errors.push_back("发文机关“" + cp936::ToUtf8(profile.name) + "”的" +
                                    seal::DiameterRefusal(cp936::ToUtf8(profile.sealDiameter)));
    else seals.diameterMm = *diameter;
  }
  if (request.seal) {
    if (request.jointSeals.size() != request.jointAuthorities.size())
      errors.push_back("联合行文加盖印章，须为每个联合发文机关给出印章图片：联合发文机关 " +
                       std::to_string(request.jointAuthorities.size()) + " 个，印章图片 " +
                       std::to_string(request.jointSeals.size()) + " 枚。");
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

SealedSignature PlaceSealedSignature(const std::vector<std::string>& authorities, std::string_view date,
                                     double lineWidthPoints, double characterPoints, double diameterPoints) {
  SealedSignature block;
  const double c = characterPoints;
  const double lastCentre = lineWidthPoints - (block.dateRightIndent + PrintedWidthCharacters(date) / 2) * c;
  const double pitch = diameterPoints + kSealGapMm * kPointsPerMm;
  const int count = static_cast<int>(authorities.size());
  const int columns = std::clamp(1 + static_cast<int>(std::floor((lastCentre - diameterPoints / 2) / pitch)), 1,
                                 std::max(count, 1));
  block.rows = (count + columns - 1) / columns;
  const int fullRows = block.rows - 1, inLastRow = count - fullRows * columns;
  // A name's room: between its neighbours' (a character clear of each), or
  // for one authority the line on both sides of its centre.
  const double room = count == 1 ? 2 * std::min(lastCentre, lineWidthPoints - lastCentre) : pitch - c;
  for (int i = 0; i < count; ++i) {
    SealedName name;
    name.row = i / columns;
    const int column = name.row < fullRows ? i % columns : columns - inLastRow + (i - fullRows * columns);
    name.centre = lastCentre - (columns - 1 - column) * pitch;
    const double width = PrintedWidthCharacters(authorities[static_cast<size_t>(i)]) * c;
    // Half a character to spare, so that a condensed name never breaks.
    if (width > room - c / 2 && width > 0)
      name.scalingPercent = std::max(1, static_cast<int>(std::floor(100 * (room - c / 2) / width)));
    block.names.push_back(name);
  }
  return block;
}

}  // namespace gen
