#pragma once
// Helpers of the word processor's tests: code page 936 literals, the
// template on disk, and the XML of saved documents.
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "pugixml.hpp"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace wptest {

// A UTF-8 literal as code page 936 bytes, as the interface takes text.
inline std::string G(const std::string& utf8) { return cp936::FromUtf8(utf8); }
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

}  // namespace wptest
