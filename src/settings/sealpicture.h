#pragma once
// An issuing authority's seal (印章) as a picture: the file the user gives
// (a PNG with transparency or an SVG), read under the same guards as an
// attachment, and the copy kept in the data folder's seals/ so that moving
// or deleting the original loses nothing.
//
// A seal is read only from a local regular file of at most kMaxFileBytes,
// whose first bytes say PNG or SVG; an SVG that refers to anything outside
// itself (a linked picture, a style sheet, an entity) is refused. The
// picture is then decoded by Qt's readers in the helper program
// vellumark-picture and comes back as a PNG with transparency.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class IniFile;

namespace seal {

// Profile keys: the seal's file (a name in the data folder, "seals/…") and
// its diameter in millimetres.
inline constexpr const char* kPictureKey = "yz";
inline constexpr const char* kDiameterKey = "yzzj";
inline constexpr int kDefaultDiameterMm = 42, kMinDiameterMm = 30, kMaxDiameterMm = 60;
inline constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
// The longer side of the picture put into documents: about 700 dpi at
// 42 mm.
inline constexpr int kMaxPixels = 1200;
inline constexpr const char* kFolder = "seals";

enum class Format { Png, Svg };

struct Picture {
  std::string png;  // PNG bytes, with transparency
  int widthPixels = 0, heightPixels = 0;
};

// What the file's first bytes say it is: the PNG signature, or XML text
// whose root is <svg>. Nothing for anything else.
std::optional<Format> FormatOfBytes(std::string_view bytes);

// The first reference of an SVG to something outside itself (an href that
// is not "#…" or "data:…", a url(…) that is not "#…", an @import, a style
// sheet instruction, an entity declaration), as it stands in the text;
// empty when there is none.
std::string ExternalReference(std::string_view svg);

// A path with a scheme ("http://…", "file:…"): seals are never fetched.
bool IsUrl(std::string_view path);

// Reads and decodes the seal at `path` (file-system bytes). Fails with a
// VmError in the system's words: "印章图片 PATH 无法使用：REASON".
Picture ReadSealPicture(const std::string& path);

// The diameter a profile's text gives: empty is the default, else a whole
// number of millimetres from 30 to 60; nothing for any other text.
std::optional<int> DiameterOf(std::string_view text);
std::string DiameterRefusal(std::string_view text);  // UTF-8, Chinese

// Checks the picture at `source` and copies it into `dataFolder`/seals/
// under a name of its own; gives the name to store in the profile
// ("seals/seal-….png" or ".svg"). Fails as ReadSealPicture does, or when
// the copy cannot be written.
std::string StoreSealPicture(const std::string& dataFolder, const std::string& source);

// The seal file of the profile named `authorityGbk` in `settings`, when
// that profile exists and holds one (joint issuing takes each joint
// authority's seal from its own profile); empty otherwise.
std::string ProfileSealPath(const IniFile& settings, const std::string& dataFolder, std::string_view authorityGbk);

// The file a profile's stored name stands for: a name in the data folder,
// or an absolute path as it stands.
std::string StoredSealPath(const std::string& dataFolder, const std::string& stored);

}  // namespace seal
