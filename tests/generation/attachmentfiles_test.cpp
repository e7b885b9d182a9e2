// Reading attachment files that are not what their names say, are special
// files, or are far larger inside than outside: each is read as what it is,
// or refused with a reason that names the file; LibreOffice only ever sees
// what its first bytes say is a Word document.
#include "generation/attachmentfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "wordprocessor/desktop.h"
#include "support/wptest.h"

namespace {

// A package whose main part holds `paragraphs` empty paragraphs: a few
// kilobytes zipped, millions of elements unpacked.
std::string EmptyParagraphsDocx(size_t paragraphs) {
  std::string body = R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  body.reserve(body.size() + paragraphs * 6 + 32);
  for (size_t i = 0; i < paragraphs; ++i) body += "<w:p/>";
  body += "</w:body></w:document>";
  return wptest::MinimalDocx(body);
}

std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class AttachmentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in for LibreOffice that only leaves a mark: none of these
    // files may reach it.
    const std::string script = Path("soffice");
    ASSERT_EQ(ReplaceFileAtomically(script, "#!/bin/sh\ntouch '" + Path("converter-started") + "'\n"), 0);
    QFile::setPermissions(QString::fromStdString(script), QFile::ReadOwner | QFile::ExeOwner);
    wp::SetLibreOfficeProgram(script);
    // A converter folder of its own: an office that other tests left
    // running would take the files instead of the stand-in.
    wp::SetConverterFolder(Path("converter"));
  }
  void TearDown() override {
    wp::StopOffice();
    wp::SetConverterFolder("");
    wp::SetLibreOfficeProgram("");
  }

  std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    EXPECT_EQ(ReplaceFileAtomically(Path(name), bytes), 0);
    return Path(name);
  }
  bool ConverterStarted() const { return QFile::exists(QString::fromStdString(Path("converter-started"))); }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(AttachmentFiles, TextFilesAreReadAsTheirEncodingSays) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> linesUtf8;
  };
  const Case cases[] = {
      // 第一行 CR LF 第二行 in UTF-16LE with its byte-order mark.
      {"utf16.txt", std::string("\xFF\xFE\x2C\x7B\x00\x4E\x4C\x88\r\0\n\0\x2C\x7B\x8C\x4E\x4C\x88", 18),
       {"第一行", "第二行"}},
      {"nul.txt", std::string("前半\0后半\n下一行", 23), {"前半后半", "下一行"}},
      {"gbk.TXT", cp936::FromUtf8("甲\r\n乙"), {"甲", "乙"}},
  };
  for (const Case& c : cases) {
    AttachmentText text = ReadAttachment(Write(c.name, c.bytes));
    EXPECT_EQ(text.failure, "") << c.name;
    std::vector<std::string> lines;
    for (const auto& line : text.lines) lines.push_back(cp936::ToUtf8(line));
    EXPECT_EQ(lines, c.linesUtf8) << c.name;
  }
}

TEST_F(AttachmentFiles, WhatIsNotADocumentIsRefusedByName) {
  const std::string html = "<html><body><img src=\"http://127.0.0.1:9/remote.png\">text</body></html>";
  ASSERT_EQ(::symlink("/dev/zero", Path("zero.txt").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", Path("zero.docx").c_str()), 0);
  ASSERT_EQ(::mkfifo(Path("pipe.doc").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {Write("picture.doc", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + RandomBytes(2000)), "not a Word document"},
      {Write("random.doc", RandomBytes(4096)), "not a Word document"},
      {Write("page.doc", html), "not a Word document"},
      {Write("page.xyz", html), "not a Word document"},
      {Write("garbage.txt", RandomBytes(4096)), "not a text file"},
      {Path("zero.txt"), "not an ordinary file"},
      {Path("zero.docx"), "not an ordinary file"},
      {Path("pipe.doc"), "not an ordinary file"},
      {Write("lines.txt", std::string(200'001, '\n')), "more than 200000 lines"},
      {Write("paragraphs.docx", EmptyParagraphsDocx(200'001)), "200001 paragraphs"},
      {Write("elements.docx", EmptyParagraphsDocx(3'000'000)), "more than 1500000 elements"},
  };
  for (const Case& c : cases) {
    AttachmentText text = ReadAttachment(c.path);
    EXPECT_EQ(text.failure.rfind("Cannot open file \"" + c.path + "\". ", 0), 0u) << text.failure;
    EXPECT_NE(text.failure.find(c.reason), std::string::npos) << text.failure;
    EXPECT_TRUE(text.lines.empty()) << c.path;
  }
  EXPECT_FALSE(ConverterStarted());
}

// The files LibreOffice is for still go to it: a Word 97-2003 compound file,
// RTF and OpenDocument text, whatever their names.
TEST_F(AttachmentFiles, WordDocumentsOfOtherKindsGoToTheConverter) {
  const std::string compound = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + RandomBytes(504);
  const std::string odt = std::string("PK\x03\x04", 4) + std::string(26, '\0') + "mimetype" +
                          "application/vnd.oasis.opendocument.text";
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"a.doc", compound},
                                    {"b.txt.doc", "{\\rtf1 text}"}, {"c.wps", compound}, {"d.odt", odt}}) {
    QFile::remove(QString::fromStdString(Path("converter-started")));
    AttachmentText text = ReadAttachment(Write(name, bytes));
    EXPECT_TRUE(ConverterStarted()) << name;
    // The stand-in starts no office: the run says so.
    EXPECT_NE(text.failure.find("LibreOffice (soffice) could not be started."), std::string::npos) << text.failure;
  }
}
