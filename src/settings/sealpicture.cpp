/*
 * Checks and decodes a seal picture file, and copies it into the data folder. ReadSealPicture
 * refuses URLs, reads the file under a size limit, tells PNG from SVG by the first bytes, and
 * refuses SVG text that points outside itself. It then has a helper program turn the picture into
 * a PNG, whose size is read from the PNG's header. Decoded results are shared between calls
 * through a small cache held in a function-local static and keyed by the file's bytes.
 * StoreSealPicture runs those checks first and then writes a copy under a new name; StoredSealPath
 * and ProfileSealPath turn a profile's stored name back into a path.
 */
#include "settings/sealpicture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>
#include <random>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/helperprogram.h"
#include "settings/inifile.h"

namespace seal {
namespace {

// The explicit length of 8 is needed because the signature holds a zero-free but non-text byte
// sequence that must be compared byte for byte.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Lowers ASCII letters byte by byte, so the result always has the same length as the input;
// ExternalReference depends on this to use positions found in the lowered copy on the original
// text.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
  // The three bytes tested first are dropped only when they stand at the very start, before any
  // whitespace is skipped.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// The value after `at` (the end of an attribute's name): = and a quoted
// value; empty when none follows.
std::string_view QuotedValueAfter(std::string_view text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // Only an = (after optional whitespace) followed by a single or double quote counts; an unquoted
  // value gives an empty view, which IsInternal treats as internal.
  if (at >= text.size() || text[at] != '=') return {};
  ++at;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return {};
  const char quote = text[at];
  const size_t end = text.find(quote, at + 1);
  // With no closing quote the value runs to the end of the text.
  return text.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
}

// A reference counts as internal when it is empty, starts with '#' or starts with "data:" in any
// letter case, after leading blanks are skipped.
bool IsInternal(std::string_view value) {
  value = WithoutLeadingBlanks(value);
  return value.empty() || value.front() == '#' || Lower(value.substr(0, 5)) == "data:";
}

std::string Failure(const std::string& path, const std::string& reason) {
  // Builds the message in the form the header promises, with the path exactly as the caller gave
  // it.
  return "印章图片 " + path + " 无法使用：" + reason;
}

// Width and height of a PNG from its header chunk.
bool PngSize(std::string_view png, int& width, int& height) {
  // The IHDR chunk always follows the 8-byte signature and the 4-byte chunk length, so its type
  // sits at offset 12, the width at 16 and the height at 20, each as a 4-byte big-endian number.
  if (png.size() < 24 || png.substr(0, 8) != kPngSignature || png.substr(12, 4) != "IHDR") return false;
  auto be32 = [&](size_t at) {
    unsigned long v = 0;
    // For example, the bytes 00 00 04 B0 give 0x4B0, which is 1200.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
  // A zero width or height counts as a failed decode.
  return width > 0 && height > 0;
}

// Pictures decoded before, by the bytes they were decoded from: every
// preview of a sealed document reads its seals again, and decoding starts
// a helper program, which costs far more than the preview's own work. The
// bytes are still read and checked on every run.
class DecodedPictures {
 public:
  // Finds an entry by comparing the whole byte strings in turn; with at most kKept entries the
  // linear scan stays short.
  std::optional<Picture> Find(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    for (const auto& [source, picture] : pictures_)
      if (source == bytes) return picture;
    return std::nullopt;
  }
  void Keep(const std::string& bytes, const Picture& picture) {
    std::lock_guard lock(mutex_);
    // When full, the oldest entry goes first; Find does not reorder entries, so eviction follows
    // insertion order, not use.
    if (pictures_.size() == kKept) pictures_.erase(pictures_.begin());
    pictures_.emplace_back(bytes, picture);
  }

 private:
  static constexpr size_t kKept = 8;  // a joint issue's seals and a signature seal
  std::mutex mutex_;
  // Pairs of the source file's bytes and the picture decoded from them, oldest first.
  std::vector<std::pair<std::string, Picture>> pictures_;
};

DecodedPictures& Decoded() {
  // Constructed on first use and shared by every caller in the process; the mutex makes Find and
  // Keep usable from several threads.
  static DecodedPictures decoded;
  return decoded;
}

}  // namespace

std::optional<Format> FormatOfBytes(std::string_view bytes) {
  // A PNG is recognised by the signature alone; nothing after it is checked here.
  if (bytes.substr(0, kPngSignature.size()) == kPngSignature) return Format::Png;
  const std::string_view text = WithoutLeadingBlanks(bytes);
  if (text.empty() || text.front() != '<') return std::nullopt;
  // XML text: a declaration, comments or a document type, then the <svg>
  // root, all within its first part.
  const std::string head = Lower(text.substr(0, 64 << 10));
  // Only the first 64 KiB after leading blanks are searched, lowered so "<SVG" also matches.
  const size_t root = head.find("<svg");
  if (root == std::string::npos) return std::nullopt;
  for (size_t at = head.find('<'); at < root; at = head.find('<', at + 1)) {
    // Declarations, processing instructions and comments ("<?", "<!");
    // inside a comment a '<' may stand. Any element before <svg> makes it
    // no SVG.
    if (head.compare(at, 2, "<?") == 0 || head.compare(at, 2, "<!") == 0) continue;
    // A '<' that is neither "<?" nor "<!" is allowed only inside a comment: the last "<!--" before
    // it must come after the last "-->" before it. For example, in "<!-- a<b -->" the '<' of "a<b"
    // has a "<!--" and no later "-->", so it passes.
    const size_t commentStart = head.rfind("<!--", at), commentEnd = head.rfind("-->", at);
    if (commentStart == std::string::npos || (commentEnd != std::string::npos && commentEnd > commentStart))
      return std::nullopt;
  }
  // Reaching here means every '<' before <svg> was a declaration, an instruction or inside a
  // comment.
  return Format::Svg;
}

std::string ExternalReference(std::string_view svg) {
  const std::string lower = Lower(svg);
  // These three marks are refused wherever they stand, even inside a comment; the excerpt shows at
  // most 40 bytes from the mark.
  for (const char* mark : {"<!entity", "<?xml-stylesheet", "@import"}) {
    if (const size_t at = lower.find(mark); at != std::string::npos) return std::string(svg.substr(at, 40));
  }
  // Searching for "href" also catches prefixed forms such as xlink:href; the value is read from
  // the original text at the same position.
  for (size_t at = lower.find("href"); at != std::string::npos; at = lower.find("href", at + 4)) {
    const std::string_view value = QuotedValueAfter(svg, at + 4);
    if (!IsInternal(value)) return std::string(svg.substr(at, std::min<size_t>(value.size() + 8, 80)));
  }
  for (size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
    // Only up to 80 bytes after "url(" are looked at; an opening quote is dropped so that
    // url("#a") counts as internal like url(#a).
    std::string_view value = svg.substr(at + 4, 80);
    value = WithoutLeadingBlanks(value);
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
    if (!IsInternal(value)) return std::string(svg.substr(at, std::min<size_t>(value.find(')') + 5, 80)));
  }
  // An empty string means no outside reference was found.
  return "";
}

bool IsUrl(std::string_view path) {
  // A scheme: letters (and + - .) then ':', as "http:", "file:", "smb:".
  const size_t colon = path.find(':');
  // A colon at the start is not a scheme, so ":x" is treated as a path.
  if (colon == std::string_view::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (!std::isalpha(c) && !(i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

Picture ReadSealPicture(const std::string& path) {
  // URLs are refused before any file is touched.
  if (IsUrl(path)) throw VmError(Failure(path, "印章图片只能是本机上的文件，不能是网址。"));
  int error = 0;
  // ReadFileBytes gives nothing on failure and leaves the cause in `error`; EFBIG is mapped to the
  // size limit, with kMaxFileBytes being 4 MiB.
  const std::optional<std::string> bytes = ReadFileBytes(path, &error, kMaxFileBytes);
  if (!bytes) {
    // Common errno values get their own message; any other value falls back to the system's text.
    const std::string reason = error == EFBIG    ? "文件大于 4 MB，不像是一枚印章的图片。"
                               : error == EINVAL ? "不是普通文件。"
                               : error == EISDIR ? "这是一个文件夹。"
                               : error == ENOENT ? "文件不存在。"
                               : error == EACCES ? "没有读取该文件的权限。"
                                                 : SystemReason(error) + "。";
    throw VmError(Failure(path, reason));
  }
  // The format comes from the bytes, not from the file's extension.
  const std::optional<Format> format = FormatOfBytes(*bytes);
  if (!format) throw VmError(Failure(path, "不是 PNG 或 SVG 图片（按文件开头的字节判断）。"));
  if (*format == Format::Svg) {
    // Only SVG is scanned for outside references; a PNG goes straight on.
    if (const std::string reference = ExternalReference(*bytes); !reference.empty())
      throw VmError(Failure(path, "SVG 图片引用了文件以外的内容（" + reference + "），印章图片必须自成一体。"));
  }
  // The cache is consulted only after every check, so a cached picture is never returned for bytes
  // that would now be refused.
  if (std::optional<Picture> known = Decoded().Find(*bytes)) return *known;
  // The helper gets the format name and the pixel limit as arguments and the file's bytes as
  // input; it is expected to write PNG bytes to its output.
  const HelperOutcome decoded = RunHelperProgram(
      "vellumark-picture", {*format == Format::Png ? "png" : "svg", std::to_string(kMaxPixels)}, *bytes);
  Picture picture;
  // A zero exit code is not enough: the output must also parse as a PNG with positive width and
  // height.
  if (decoded.exitCode != 0 || !PngSize(decoded.out, picture.widthPixels, picture.heightPixels)) {
    std::string reason = decoded.err;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    // The helper's error output, without trailing line breaks, becomes the reason; when it is
    // empty a generic reason is used.
    throw VmError(Failure(path, reason.empty() ? "图片无法解码。" : reason));
  }
  picture.png = decoded.out;
  // Only successful decodes are kept.
  Decoded().Keep(*bytes, picture);
  return picture;
}

std::optional<int> DiameterOf(std::string_view text) {
  // An empty text means the default diameter of 42 mm.
  if (text.empty()) return kDefaultDiameterMm;
  // At most three digits and nothing else, so stoi cannot overflow or see a sign; for example
  // "045" passes this test and gives 45, while "-5" and "4.5" are refused here.
  if (text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int mm = std::stoi(std::string(text));
  // The range check is inclusive: 30 and 60 pass, "29" and "61" give nothing.
  if (mm < kMinDiameterMm || mm > kMaxDiameterMm) return std::nullopt;
  return mm;
}

std::string DiameterRefusal(std::string_view text) {
  return "印章直径应为 " + std::to_string(kMinDiameterMm) + " 至 " + std::to_string(kMaxDiameterMm) +
         " 毫米之间的整数，“" + std::string(text) + "”不是。";
}

std::string StoreSealPicture(const std::string& dataFolder, const std::string& source) {
  // Runs every check and throws on any failure; the decoded picture itself is not needed here.
  ReadSealPicture(source);
  // The bytes checked are the bytes kept: read once more under the same
  // guard and checked by their kind again.
  int error = 0;
  const std::optional<std::string> bytes = ReadFileBytes(source, &error, kMaxFileBytes);
  const std::optional<Format> format = bytes ? FormatOfBytes(*bytes) : std::nullopt;
  // Reading may fail or give bytes of no known format if the file changed since the check; both
  // cases are reported as a change during reading.
  if (!format) throw VmError(Failure(source, "文件在读取期间被更改。"));
  const std::filesystem::path folder = std::filesystem::path(dataFolder) / kFolder;
  std::error_code ec;
  // Creating a folder that already exists sets no error.
  std::filesystem::create_directories(folder, ec);
  if (ec) throw VmError("印章文件夹 " + folder.string() + " 无法建立：" + ec.message());
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The name combines the current time in seconds with a random number from 0 to 1048575 (20
  // bits), for example "seals/seal-1700000000-12345.png", so two seals stored in the same second
  // still differ.
  const std::string name = std::string(kFolder) + "/seal-" +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + "-" +
                           std::to_string(std::random_device{}() & 0xFFFFF) + (*format == Format::Png ? ".png" : ".svg");
  const std::string target = (std::filesystem::path(dataFolder) / name).string();
  // A nonzero return is an errno value, which is turned into the system's text.
  if (const int writeError = ReplaceFileAtomically(target, *bytes))
    throw VmError("印章图片无法存入 " + target + "：" + SystemReason(writeError));
  // The returned name is relative to dataFolder, which is the form stored in the profile.
  return name;
}

std::string ProfileSealPath(const IniFile& settings, const std::string& dataFolder, std::string_view authorityGbk) {
  // An empty name or a missing section gives no seal rather than an error.
  if (authorityGbk.empty() || !settings.SectionExists(authorityGbk)) return "";
  // The stored value is in GBK; it is converted to UTF-8 before being joined to the folder. A
  // missing key reads as "", which StoredSealPath passes through unchanged.
  return StoredSealPath(dataFolder, cp936::ToUtf8(settings.ReadString(authorityGbk, kPictureKey, "")));
}

std::string StoredSealPath(const std::string& dataFolder, const std::string& stored) {
  // An empty name stays empty, and a name starting with '/' is taken as an absolute path.
  if (stored.empty() || stored.front() == '/') return stored;
  // For example "seals/a.png" with the folder "/d" gives "/d/seals/a.png".
  return (std::filesystem::path(dataFolder) / stored).string();
}

}  // namespace seal
