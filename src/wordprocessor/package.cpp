#include "wordprocessor/package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <memory>
#include <unordered_set>

#include "platform/errors.h"

namespace wp {
namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void Fail(const std::string& shownPath, const std::string& reason) {
  throw VmError(CannotOpenFileMessage(shownPath, reason));
}

const std::string kEmpty;

}  // namespace

bool IsSafePartName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ResolvePartName(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string> segments;
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    size_t slash = sourcePart.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : sourcePart.substr(0, slash);
    size_t start = 0;
    while (!folder.empty() && start <= folder.size()) {
      size_t end = folder.find('/', start);
      if (end == std::string_view::npos) end = folder.size();
      segments.emplace_back(folder.substr(start, end - start));
      start = end + 1;
    }
  }
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    std::string_view segment = target.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return std::string();
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& s : segments) {
    if (!result.empty()) result += '/';
    result += s;
  }
  return IsSafePartName(result) ? result : std::string();
}

std::optional<unsigned long long> DeclaredUnpackedSize(std::string_view zipBytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return std::nullopt;
  }
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return std::nullopt;
  }
  unsigned long long declared = 0;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
      declared += st.size;
  }
  return declared;
}

Package Package::FromZip(std::string_view zipBytes, const std::string& shownPath, const PackageLimits& limits) {
  const std::string notDocument = "The file is not a Word document (Office Open XML) or it is damaged.";
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    Fail(shownPath, notDocument);
  }
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    Fail(shownPath, notDocument);
  }
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) Fail(shownPath, notDocument);
  if (static_cast<size_t>(count) > limits.maxParts) {
    Fail(shownPath, "The document holds too many parts (" + std::to_string(count) + ").");
  }

  // First the sizes that the archive declares, so that a zip bomb is turned
  // away before anything is unpacked.
  unsigned long long declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) Fail(shownPath, notDocument);
    if (!(st.valid & ZIP_STAT_NAME)) Fail(shownPath, notDocument);
    std::string_view name(st.name);
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if (!IsSafePartName(name)) {
      Fail(shownPath, "The document holds a part with an unsafe name (\"" + std::string(name) + "\").");
    }
    if (st.valid & ZIP_STAT_SIZE) {
      declared += st.size;
      if (declared > limits.maxUnpackedBytes) {
        Fail(shownPath, "The document unpacks to more than " + std::to_string(limits.maxUnpackedBytes >> 20) +
                            " MB; it is not read.");
      }
    }
  }

  Package package;
  std::unordered_set<std::string> seen;
  size_t total = 0;
  char buffer[65536];
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (!rawName) Fail(shownPath, notDocument);
    std::string name(rawName);
    if (name.back() == '/') continue;
    // Part names are compared without regard to case in a package.
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!seen.insert(folded).second) Fail(shownPath, "The document holds the part \"" + name + "\" twice.");
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) Fail(shownPath, "The part \"" + name + "\" cannot be unpacked.");
    Part part{name, std::string()};
    // Sized once from the size the archive declares (already within the
    // limits), not grown by doubling to up to twice that.
    zip_stat_t declaredSize;
    zip_stat_init(&declaredSize);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &declaredSize) == 0 &&
        (declaredSize.valid & ZIP_STAT_SIZE) && declaredSize.size <= limits.maxUnpackedBytes - total)
      part.bytes.reserve(static_cast<size_t>(declaredSize.size));
    for (;;) {
      zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
      if (n < 0) Fail(shownPath, "The part \"" + name + "\" cannot be unpacked.");
      if (n == 0) break;
      total += static_cast<size_t>(n);
      if (total > limits.maxUnpackedBytes) {
        Fail(shownPath, "The document unpacks to more than " + std::to_string(limits.maxUnpackedBytes >> 20) +
                            " MB; it is not read.");
      }
      part.bytes.append(buffer, static_cast<size_t>(n));
    }
    package.parts_.push_back(std::move(part));
  }
  return package;
}

namespace {

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PatchLittleEndian(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

[[noreturn]] void CannotPack() { throw VmError("The document cannot be packed."); }

// An archive written as its parts come: each part is deflated while it is
// written, so that a large part is never held whole beside the archive.
// Every entry has the same fixed time stamp, 1980-01-01 00:00, the earliest
// a zip archive can carry.
class ZipWriter {
 public:
  void Add(std::string_view name, const PartWriter& write) {
    if (name.size() > 0xFFFF || entries_.size() >= 0xFFFF) CannotPack();
    Entry entry{std::string(name), out_.size(), 0, 0, 0, Utf8Flag(name)};
    PutLittleEndian(out_, 0x04034b50, 4);
    PutLittleEndian(out_, 20, 2);  // version needed: deflate
    PutLittleEndian(out_, entry.flags, 2);
    PutLittleEndian(out_, 8, 2);  // deflated
    PutLittleEndian(out_, kDosTime, 2);
    PutLittleEndian(out_, kDosDate, 2);
    const size_t sizes = out_.size();
    PutLittleEndian(out_, 0, 4);  // CRC-32, compressed and unpacked size: patched below
    PutLittleEndian(out_, 0, 4);
    PutLittleEndian(out_, 0, 4);
    PutLittleEndian(out_, static_cast<uint32_t>(name.size()), 2);
    PutLittleEndian(out_, 0, 2);
    out_ += name;
    const size_t dataStart = out_.size();
    Deflate(write, entry);
    const uint64_t packed = out_.size() - dataStart;
    if (packed > 0xFFFFFFFFu || entry.size > 0xFFFFFFFFu || out_.size() > 0xFFFFFFFFu) CannotPack();
    entry.packedSize = packed;
    PatchLittleEndian(out_, sizes, entry.crc);
    PatchLittleEndian(out_, sizes + 4, static_cast<uint32_t>(entry.packedSize));
    PatchLittleEndian(out_, sizes + 8, static_cast<uint32_t>(entry.size));
    entries_.push_back(std::move(entry));
  }

  std::string Finish() {
    const size_t directory = out_.size();
    for (const Entry& e : entries_) {
      PutLittleEndian(out_, 0x02014b50, 4);
      PutLittleEndian(out_, 20, 2);  // made by: version 2.0
      PutLittleEndian(out_, 20, 2);
      PutLittleEndian(out_, e.flags, 2);
      PutLittleEndian(out_, 8, 2);
      PutLittleEndian(out_, kDosTime, 2);
      PutLittleEndian(out_, kDosDate, 2);
      PutLittleEndian(out_, e.crc, 4);
      PutLittleEndian(out_, static_cast<uint32_t>(e.packedSize), 4);
      PutLittleEndian(out_, static_cast<uint32_t>(e.size), 4);
      PutLittleEndian(out_, static_cast<uint32_t>(e.name.size()), 2);
      PutLittleEndian(out_, 0, 2);  // extra field
      PutLittleEndian(out_, 0, 2);  // comment
      PutLittleEndian(out_, 0, 2);  // disk
      PutLittleEndian(out_, 0, 2);  // internal attributes
      PutLittleEndian(out_, 0, 4);  // external attributes
      PutLittleEndian(out_, static_cast<uint32_t>(e.offset), 4);
      out_ += e.name;
    }
    const size_t directorySize = out_.size() - directory;
    if (out_.size() > 0xFFFFFFFFu) CannotPack();
    PutLittleEndian(out_, 0x06054b50, 4);
    PutLittleEndian(out_, 0, 2);
    PutLittleEndian(out_, 0, 2);
    PutLittleEndian(out_, static_cast<uint32_t>(entries_.size()), 2);
    PutLittleEndian(out_, static_cast<uint32_t>(entries_.size()), 2);
    PutLittleEndian(out_, static_cast<uint32_t>(directorySize), 4);
    PutLittleEndian(out_, static_cast<uint32_t>(directory), 4);
    PutLittleEndian(out_, 0, 2);
    return std::move(out_);
  }

 private:
  struct Entry {
    std::string name;
    size_t offset;
    uint32_t crc;
    uint64_t size;
    uint64_t packedSize;
    uint32_t flags;
  };
  static constexpr uint32_t kDosTime = 0;
  static constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

  // Bit 11: the name is UTF-8 (set only when it is not plain ASCII).
  static uint32_t Utf8Flag(std::string_view name) {
    for (char c : name)
      if (static_cast<unsigned char>(c) >= 0x80) return 0x0800;
    return 0;
  }

  void Deflate(const PartWriter& write, Entry& entry) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) CannotPack();
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, deflateEnd);
    uLong crc = crc32(0, nullptr, 0);
    char buffer[65536];
    auto pump = [&](std::string_view data, int flush) {
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      stream.avail_in = static_cast<uInt>(data.size());
      int status;
      do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR) CannotPack();
        out_.append(buffer, sizeof buffer - stream.avail_out);
      } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    write([&](std::string_view data) {
      // Fed in pieces that zlib's counters can hold.
      while (!data.empty()) {
        const std::string_view piece = data.substr(0, size_t{1} << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
        entry.size += piece.size();
        pump(piece, Z_NO_FLUSH);
        data.remove_prefix(piece.size());
      }
    });
    pump(std::string_view(), Z_FINISH);
    entry.crc = static_cast<uint32_t>(crc);
  }

  std::string out_;
  std::vector<Entry> entries_;
};

}  // namespace

std::string WriteDeterministicZip(const std::vector<ZipEntry>& entries) {
  ZipWriter zip;
  for (const auto& [name, bytes] : entries) zip.Add(name, [&](const PartSink& sink) { sink(bytes); });
  return zip.Finish();
}

std::string Package::ToZip(const std::map<std::string, PartWriter, std::less<>>& written) const {
  ZipWriter zip;
  for (const Part& p : parts_) {
    auto it = written.find(p.name);
    if (it != written.end()) zip.Add(p.name, it->second);
    else zip.Add(p.name, [&](const PartSink& sink) { sink(p.bytes); });
  }
  return zip.Finish();
}

bool Package::Has(std::string_view name) const {
  return std::any_of(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; });
}

const std::string& Package::Get(std::string_view name) const {
  for (const Part& p : parts_) {
    if (p.name == name) return p.bytes;
  }
  return kEmpty;
}

void Package::Set(std::string_view name, std::string bytes) {
  for (Part& p : parts_) {
    if (p.name == name) {
      p.bytes = std::move(bytes);
      return;
    }
  }
  parts_.push_back(Part{std::string(name), std::move(bytes)});
}

void Package::Remove(std::string_view name) {
  parts_.erase(std::remove_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; }),
               parts_.end());
}

std::vector<std::string> Package::Names() const {
  std::vector<std::string> names;
  for (const Part& p : parts_) names.push_back(p.name);
  return names;
}

std::string Package::UnusedName(std::string_view stem, std::string_view extension) const {
  for (int n = 1;; ++n) {
    std::string name = std::string(stem) + std::to_string(n) + std::string(extension);
    bool used = false;
    for (const Part& p : parts_) {
      if (p.name.size() == name.size() &&
          std::equal(p.name.begin(), p.name.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        used = true;
        break;
      }
    }
    if (!used) return name;
  }
}

}  // namespace wp
