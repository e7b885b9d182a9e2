#include "generation/runprofile.h"

#include "generation/documentrequest.h"
#include "settings/inifile.h"
#include "settings/profile.h"
#include "settings/sealpicture.h"

bool RunProfile::IsUnset() const { return name == profile::NoProfileName(); }

void StoreSerialNumber(IniFile& settings, const DocumentRequest& request) {
  // Only a serial number that the next proposal can read back is stored;
  // "auto" is stored once the register has given the number.
  if (!IniFile::StoredName(request.agencyCode).empty() && profile::NextSerialNumber(request.serialNumber))
    settings.WriteString(profile::kSerialSection, request.agencyCode, request.serialNumber);
}

RunProfile ReadRunProfile(const IniFile& settings, const fonts::StandardFontNames& fontNames) {
  RunProfile p;
  p.name = profile::ActiveProfileName(settings);

  auto text = [&](const char* key) { return settings.ReadString(p.name, key, profile::GenerationDefault(key, fontNames)); };
  auto integer = [&](const char* key, int fallback) { return settings.ReadInteger(p.name, key, fallback); };
  p.printingAuthority = text("name");
  p.fontsize = text("fontsize");
  p.fontbl = text("fontbl");
  p.fwzt = text("fwzt");
  p.fwbold = settings.ReadBool(p.name, "fwbold", false);
  p.fwblue = settings.ReadBool(p.name, "fwblue", false);
  p.btzt = text("btzt");
  p.btsize = text("btsize");
  p.zwzt = text("zwzt");
  p.zwsize = text("zwsize");
  p.top = text("top");
  p.foot = text("foot");
  p.left = text("left");
  p.right = text("right");
  p.wtkd = integer("wtkd", 150);
  p.hxcx = integer("hxcx", profile::kDefaultThicknessIndex);
  p.tmbh = text("tmbh");
  p.htzt = settings.ReadString(p.name, "htzt", fontNames.heiti);
  p.ktzt = settings.ReadString(p.name, "ktzt", fontNames.kaiti);
  p.bs = settings.ReadString(p.name, "bs", "");
  p.tyzd = settings.ReadBool(p.name, "tyzd", false);
  p.wjx = settings.ReadBool(p.name, "wjx", false);
  p.seal = settings.ReadString(p.name, seal::kPictureKey, "");
  p.sealDiameter = settings.ReadString(p.name, seal::kDiameterKey, "");
  return p;
}
