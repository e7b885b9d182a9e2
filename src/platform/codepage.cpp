/*
 * Converts between UTF-8, UTF-16 and code page 936 bytes (held as GB18030) through iconv, and
 * walks code page 936 text one character at a time. Each conversion creates a Converter that opens
 * and closes its own descriptor. Run puts a replacement in place of bad input and goes on, while
 * Strict gives nothing at the first bad sequence. Input made only of ASCII bypasses iconv.
 * CharacterWidth steps over one, two or four bytes, so searches look only at character starts.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace cp936 {
namespace {

// One iconv conversion; each call opens its own descriptor so the module
// holds no shared state.
class Converter {
 public:
  // iconv_open reports failure as (iconv_t)-1, not null; throwing here means the destructor never
  // runs on that value.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; on an invalid or unconvertible sequence appends
  // `replacement`, skips one byte (or, for UTF-8 input, one character) and
  // goes on.
  std::string Run(std::string_view in, std::string_view replacement, bool utf8Input) {
    return *Convert(in, BadSequence{false, replacement, utf8Input});
  }

  // Converts `in` whole; nothing when any sequence cannot be converted.
  std::optional<std::string> Strict(std::string_view in) { return Convert(in, BadSequence{true, {}, false}); }

 private:
  // What a sequence that cannot be converted does: ends the conversion
  // with nothing, or is replaced.
  struct BadSequence {
    bool fail;
    std::string_view replacement;
    bool utf8Input;
  };

  std::optional<std::string> Convert(std::string_view in, const BadSequence& bad) {
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      // iconv advances src and dst past what it converted, so the buffer's bytes are appended even
      // when it stops with an error.
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (rc != static_cast<size_t>(-1)) break;
      // E2BIG only means the 4096-byte buffer filled up; the loop drains it and resumes from src.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL.
      if (bad.fail) return std::nullopt;
      out.append(bad.replacement);
      size_t skip = 1;
      if (bad.utf8Input && errno == EILSEQ) {
        // A valid UTF-8 character that the target cannot hold: skip it whole.
        unsigned char lead = static_cast<unsigned char>(*src);
        // The lead byte gives the width, e.g. 0xE2 gives 3. The whole character is skipped only
        // when those bytes are valid UTF-8; otherwise one byte is skipped and the next attempt
        // starts just past it.
        size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (width <= srcLeft && IsValidUtf8(std::string_view(src, width))) skip = width;
      }
      src += skip;
      srcLeft -= skip;
      // Resets the descriptor's shift state after the skip, so the next call does not carry state
      // from the bad sequence.
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    return out;
  }

  iconv_t cd_;
};

// Byte length of the code page 936 character that starts at `s[i]`.
size_t CharacterWidth(std::string_view s, size_t i) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  // Bytes below 0x81, 0xFF, and a lead byte at the very end each count as a single byte.
  if (lead < 0x81 || lead == 0xFF || i + 1 >= s.size()) return 1;
  unsigned char second = static_cast<unsigned char>(s[i + 1]);
  // A second byte in 0x30..0x39 marks a four-byte GB18030 code. When fewer than four bytes remain,
  // the rest of the string is taken as one character, e.g. 3 bytes left gives width 3.
  if (second >= 0x30 && second <= 0x39) return i + 3 < s.size() ? 4 : s.size() - i;
  return 2;
}

}  // namespace

std::string FromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Converter("GB18030", "UTF-8").Run(utf8, "?", true);
}

std::string ToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return Converter("UTF-8", "GB18030").Run(gbk, "\xEF\xBF\xBD", false);
}

bool IsAscii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

std::optional<std::string> CharacterXmlCannotHold(std::string_view utf8) {
  // U+FFFE and U+FFFF in UTF-8: EF BF BE, EF BF BF.
  for (size_t at = utf8.find("\xEF\xBF"); at != std::string_view::npos; at = utf8.find("\xEF\xBF", at + 1)) {
    if (at + 2 >= utf8.size()) break;
    if (utf8[at + 2] == '\xBE') return "U+FFFE";
    if (utf8[at + 2] == '\xBF') return "U+FFFF";
  }
  return std::nullopt;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { ++i; continue; }
    size_t width;
    unsigned int cp;
    if (c >= 0xC2 && c <= 0xDF) { width = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { width = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { width = 4; cp = c & 0x07; }
    else return false;
    if (i + width > n) return false;
    for (size_t k = 1; k < width; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, values above U+10FFFF and UTF-16 surrogates.
    // Two-byte overlongs cannot reach this check, because leads 0xC0 and 0xC1 were already
    // refused.
    if ((width == 3 && cp < 0x800) || (width == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += width;
  }
  return true;
}

std::string FromFileText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return FromUtf8(bytes.substr(3));
  // Non-ASCII bytes that are valid UTF-8 are read as UTF-8. Everything else, pure ASCII included,
  // is kept byte for byte as code page 936.
  if (!IsAscii(bytes) && IsValidUtf8(bytes)) return FromUtf8(bytes);
  return std::string(bytes);
}

std::optional<std::string> FromTextFile(std::string_view bytes) {
  std::optional<std::string> text;
  // UTF-16 with a byte-order mark is converted strictly to UTF-8 and then to GB18030, so one bad
  // unit anywhere gives nothing.
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    const char* from = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    std::optional<std::string> utf8 = Converter("UTF-8", from).Strict(bytes.substr(2));
    if (utf8) text = Converter("GB18030", "UTF-8").Strict(*utf8);
  } else {
    std::string kept;
    kept.reserve(bytes.size());
    // NUL bytes are dropped before the encoding is judged, so a UTF-16 file without a mark can
    // still pass as ASCII or UTF-8.
    for (char c : bytes)
      if (c != '\0') kept += c;
    std::string_view view = kept;
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    if (IsAscii(view)) text = std::string(view);
    else if (IsValidUtf8(view)) text = Converter("GB18030", "UTF-8").Strict(view);
    else if (Converter("UTF-8", "GB18030").Strict(view)) text = std::string(view);
  }
  if (!text) return std::nullopt;
  std::string result;
  result.reserve(text->size());
  for (char c : *text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u == 0) continue;  // a NUL written as UTF-16
    // Bytes below 0x20 other than 0x09..0x0D, and DEL, make the whole file count as not text; high
    // bytes pass as parts of characters.
    if ((u < 0x20 && (u < 0x09 || u > 0x0D)) || u == 0x7F) return std::nullopt;
    result += c;
  }
  return result;
}

std::vector<std::string> CharactersOutsideGbk(std::string_view gbk) {
  std::vector<std::string> found;
  for (size_t i = 0; i < gbk.size();) {
    size_t width = CharacterWidth(gbk, i);
    if (width == 4) {
      std::string character = ToUtf8(gbk.substr(i, 4));
      bool seen = false;
      for (const auto& f : found) seen = seen || f == character;
      if (!seen) found.push_back(character);
    }
    i += width;
  }
  return found;
}

bool ContainsAsciiOf(std::string_view gbk, std::string_view ascii) {
  for (size_t i = 0; i < gbk.size();) {
    size_t width = CharacterWidth(gbk, i);
    // Only one-byte characters are compared, so a GBK second byte such as '\\' inside a two-byte
    // character does not count.
    if (width == 1 && ascii.find(gbk[i]) != std::string_view::npos) return true;
    i += width;
  }
  return false;
}


std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else
    // four. Continuation bytes past the end are not read.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three-byte form, e.g. U+4E2D gives 0xE0|0x4, 0x80|0x38, 0x80|0x2D, that is E4 B8 AD.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace cp936
