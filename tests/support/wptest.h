#pragma once
// Helpers of the word processor's tests: code page 936 literals, the
// template on disk, and the XML of saved documents.
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "support/gbk.h"
#include "platform/errors.h"
#include "pugixml.hpp"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace wptest {

// A UTF-8 literal as code page 936 bytes, as the interface takes text.
using ::G;
// Code page 936 bytes back as UTF-8, for readable assertions.
inline std::string U(const std::string& gbk) { return cp936::ToUtf8(gbk); }

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The embedded template written as free.kvx into `dir`; returns its path.
inline std::string WriteTemplate(const QTemporaryDir& dir) {
  std::string path = dir.filePath("free.kvx").toStdString();
  WriteFile(path, wp::EmbeddedTemplateBytes());
  return path;
}

// The parsed XML of one part of a .docx.
inline bool LoadPart(const std::string& docxBytes, const std::string& part, pugi::xml_document& dom) {
  wp::Package package = wp::Package::FromZip(docxBytes, "test");
  const std::string& bytes = package.Get(part);
  return !bytes.empty() && dom.load_buffer(bytes.data(), bytes.size());
}

// The texts of a document's paragraphs as UTF-8, marks stripped.
inline std::vector<std::string> ParagraphTexts(const wp::Document& doc) {
  std::vector<std::string> texts;
  wp::Paragraphs paragraphs = doc.Paragraphs();
  for (int i = 1; i <= paragraphs.Count(); ++i) {
    std::string t = U(paragraphs.Item(i).Range().Text());
    if (!t.empty() && t.back() == '\r') t.pop_back();
    texts.push_back(t);
  }
  return texts;
}

// The two parts every word-processing package needs besides its main part:
// the content types and the relationship that names word/document.xml.
inline constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
inline constexpr const char* kRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// A .docx of just those parts and `documentXml` as its main part.
inline std::string MinimalDocx(std::string_view documentXml) {
  return wp::WriteDeterministicZip(
      {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", documentXml}});
}

}  // namespace wptest
