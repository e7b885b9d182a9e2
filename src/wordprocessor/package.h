#pragma once
// The package layer of the word processor: a .docx is a zip archive of parts
// (XML and media), their content types and their relationships. Parts are
// held as bytes, in the archive's order, so that every part the word
// processor does not change goes out exactly as it came in.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wp {

// Limits that keep a hostile archive from exhausting memory: what the
// archive may unpack to, and what the word processor holds of one opened
// document. A long real document (a thousand pages) stays well inside them;
// a package of millions of empty paragraphs, a few kilobytes zipped, does not.
struct PackageLimits {
  size_t maxParts = 20000;
  size_t maxUnpackedBytes = size_t{256} << 20;  // all parts together
  size_t maxElements = 1'500'000;               // XML elements of all parts read
  size_t maxParagraphs = 200'000;               // paragraphs of the main text
};

// A part written out in pieces as it is made (a parsed part serialised
// straight into the archive): `sink` takes each piece.
using PartSink = std::function<void(std::string_view)>;
using PartWriter = std::function<void(const PartSink& sink)>;

class Package {
 public:
  // Reads an archive. `shownPath` is the path used in error messages.
  // Fails with "Cannot open file "%s". <reason>" when the bytes are not a
  // zip archive, a part name is unsafe (absolute, "..", backslashes), two
  // parts share a name, or the parts unpack to more than the limits allow.
  static Package FromZip(std::string_view zipBytes, const std::string& shownPath,
                         const PackageLimits& limits = PackageLimits());

  // Writes the archive: parts in their order, deflated, with a fixed time
  // stamp, so that the same parts always give the same bytes. A part named
  // in `written` is packed from its writer instead of its stored bytes.
  std::string ToZip(const std::map<std::string, PartWriter, std::less<>>& written = {}) const;

  bool Has(std::string_view name) const;
  // The part's bytes; empty when there is no such part.
  const std::string& Get(std::string_view name) const;
  // Replaces a part's bytes, or adds the part at the end.
  void Set(std::string_view name, std::string bytes);
  void Remove(std::string_view name);
  std::vector<std::string> Names() const;

  // A part name not yet used, made from `stem`, a number and `extension`
  // ("word/media/image", ".png" gives "word/media/image1.png", ...).
  std::string UnusedName(std::string_view stem, std::string_view extension) const;

 private:
  struct Part {
    std::string name;
    std::string bytes;
  };
  std::vector<Part> parts_;
};

// Writes a zip archive of the given (name, bytes) pairs in the given order,
// deflated, with a fixed time stamp (1980-01-01 00:00). The pairs only point
// at the bytes: a large part is not copied to be packed.
using ZipEntry = std::pair<std::string_view, std::string_view>;
std::string WriteDeterministicZip(const std::vector<ZipEntry>& entries);

// What the parts of a zip archive unpack to, by the sizes the archive
// declares (nothing is unpacked); nothing when the bytes are no zip archive.
std::optional<unsigned long long> DeclaredUnpackedSize(std::string_view zipBytes);

// True when `name` is a safe relative part name: not empty, no leading "/",
// no "\\", no ":" , no "." or ".." segment, no empty segment, no control
// characters.
bool IsSafePartName(std::string_view name);

// Resolves a relationship target against the folder of the part that owns
// the relationship ("word/document.xml" + "media/a.png" gives
// "word/media/a.png"; a target starting with "/" is taken from the root).
// Returns an empty string when the result would leave the package.
std::string ResolvePartName(std::string_view sourcePart, std::string_view target);

}  // namespace wp
