// Packs the template document's readable XML parts into a .docx, the same
// bytes for the same sources, and writes them as a C++ array for the
// program to carry.
//
//   vellumark_packdocx <folder of parts> <out.docx> <out.cpp>
//
// Each XML part is checked (a part that does not parse stops the build) and
// written without the indentation between elements. Parts go in a fixed
// order ([Content_Types].xml, then _rels/.rels, then by name), deflated,
// time-stamped 1980-01-01.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pugixml.hpp"

namespace fs = std::filesystem;

namespace {

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Removes the white space that only indents elements; text stays as it is.
void StripIndentation(pugi::xml_node node) {
  bool hasElements = false;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) hasElements |= c.type() == pugi::node_element;
  for (pugi::xml_node c = node.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_pcdata && hasElements) {
      std::string v = c.value();
      if (v.find_first_not_of(" \t\r\n") == std::string::npos) node.remove_child(c);
    } else if (c.type() == pugi::node_element) {
      StripIndentation(c);
    }
    c = next;
  }
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: vellumark_packdocx <folder> <out.docx> <out.cpp>\n";
    return 2;
  }
  fs::path root = argv[1];
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root).generic_string());
  }
  auto rank = [](const std::string& n) { return n == "[Content_Types].xml" ? 0 : n == "_rels/.rels" ? 1 : 2; };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });

  std::vector<std::pair<std::string, std::string>> parts;
  for (const std::string& name : names) {
    std::string bytes = ReadAll(root / name);
    bool xml = name.size() > 4 && (name.ends_with(".xml") || name.ends_with(".rels"));
    if (xml) {
      pugi::xml_document dom;
      pugi::xml_parse_result r = dom.load_buffer(bytes.data(), bytes.size(),
                                                 pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata);
      if (!r) {
        std::cerr << name << ": " << r.description() << " at byte " << r.offset << "\n";
        return 1;
      }
      StripIndentation(dom);
      StringWriter w;
      dom.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
      bytes = w.out;
    }
    parts.emplace_back(name, bytes);
  }

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) {
    std::cerr << "cannot make the archive\n";
    return 1;
  }
  for (const auto& [name, bytes] : parts) {
    zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      std::cerr << "cannot add " << name << "\n";
      return 1;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, (1 << 5) | 1, 0);
  }
  if (zip_close(archive) != 0) {
    std::cerr << "cannot write the archive\n";
    return 1;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  zip_source_stat(target, &st);
  std::string zipBytes(static_cast<size_t>(st.size), '\0');
  zip_source_open(target);
  zip_source_read(target, zipBytes.data(), st.size);
  zip_source_close(target);
  zip_source_free(target);

  std::ofstream docx(argv[2], std::ios::binary);
  docx.write(zipBytes.data(), static_cast<std::streamsize>(zipBytes.size()));
  if (!docx) return 1;

  std::ofstream cpp(argv[3], std::ios::binary);
  cpp << "// Made by vellumark_packdocx from resources/template; do not edit.\n"
         "#include <cstddef>\n"
         "namespace wp::generated {\n"
         "extern const unsigned char kTemplateBytes[];\n"
         "extern const std::size_t kTemplateSize;\n"
         "alignas(16) const unsigned char kTemplateBytes[] = {\n";
  for (size_t i = 0; i < zipBytes.size(); ++i) {
    cpp << static_cast<unsigned>(static_cast<unsigned char>(zipBytes[i])) << (i + 1 < zipBytes.size() ? "," : "");
    if (i % 24 == 23) cpp << "\n";
  }
  cpp << "};\nconst std::size_t kTemplateSize = " << zipBytes.size() << ";\n}  // namespace wp::generated\n";
  return cpp ? 0 : 1;
}
