#pragma once
// The active profile's values as one generation run reads them: the profile
// name and its keys read with the generation's defaults. Values that hold numbers
// stay text here and are converted at the step that uses them, so that a
// bad value stops the run exactly there. Texts are code page 936 bytes.
#include <string>

#include "settings/fonts.h"

class IniFile;
struct DocumentRequest;

struct RunProfile {
  std::string name;              // fwjg of section "kvx": the profile name
  std::string printingAuthority; // name
  std::string fontsize, fontbl, fwzt;
  bool fwbold = false, fwblue = false;
  std::string btzt, btsize, zwzt, zwsize;
  std::string top, foot, left, right;
  int wtkd = 150;
  int hxcx = 7;
  std::string tmbh;
  std::string htzt, ktzt;  // the 黑体 and 楷体 faces, for headings
  std::string bs;          // the page layout: "2012" or the template's own
  // 红头纸套印: the paper's head is printed already; the document leaves
  // out its red parts and keeps their space.
  bool tyzd = false;
  // 分隔线加五角星: a star in the middle of the separator line.
  bool wjx = false;
  // The seal: its stored file (seal::kPictureKey, "seals/…" in the data
  // folder) and its diameter in millimetres as the profile holds it.
  std::string seal, sealDiameter;

  // True when no profile is set (the name is "发文机关标识").
  bool IsUnset() const;
};

// Reads the active profile; font keys it lacks default to `fontNames`.
RunProfile ReadRunProfile(const IniFile& settings, const fonts::StandardFontNames& fontNames);

// Stores the serial number under the agency code in the serial-number table
// (when the agency code is not empty). The run does this only once it has
// what it needs to write a document (a profile and a sound template), so
// that a run that cannot make a document leaves the table as it was.
void StoreSerialNumber(IniFile& settings, const DocumentRequest& request);
