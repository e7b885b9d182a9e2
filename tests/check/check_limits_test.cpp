// vellumark-cli check on files made to exhaust it: packages beyond the word
// processor's limits never reach LibreOffice, a PDF of more pages than an
// official document has is refused, and a page far larger than any paper is
// measured within a bounded memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/process.h"
#include "wordprocessor/package.h"
#include "wordprocessor/officeconverter.h"

namespace {

// A .docx whose main part is `body` inside w:body.
std::string Docx(const std::string& body) {
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
  const std::string document =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
      body + "</w:body></w:document>";
  return wp::WriteDeterministicZip(
      {{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document}});
}

// A PDF of `pages` empty pages of `widthPt` by `heightPt`.
std::string Pdf(int pages, double widthPt, double heightPt) {
  std::vector<std::string> objects = {"<</Type/Catalog/Pages 2 0 R>>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(i + 3) + " 0 R ";
  objects.push_back("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages) + ">>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + std::to_string(widthPt) + " " +
                      std::to_string(heightPt) + "]>>");
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class CheckLimits : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = home.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_EQ(ReplaceFileAtomically(path, bytes), 0);
    return path;
  }
  ProcessResult Check(const std::string& path, size_t addressSpace = 0) {
    return RunProcess(CliProgram(), {"check", QString::fromStdString(path)},
                      {.environment = CliEnvironment(home.path()), .addressSpaceLimitBytes = addressSpace});
  }
  QTemporaryDir home;
};

TEST_F(CheckLimits, PackagesBeyondTheWordProcessorsLimitsNeverReachLibreOffice) {
  std::string paragraphs;
  for (int i = 0; i < 250'000; ++i) paragraphs += "<w:p/>";
  // 300 MB of one repeated paragraph text, a few hundred kilobytes zipped.
  const std::string bomb = Docx("<w:p><w:r><w:t>" + std::string(size_t{300} << 20, 'a') + "</w:t></w:r></w:p>");
  struct Case {
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {Write("paragraphs.docx", Docx(paragraphs)), "paragraph"},
      {Write("bomb.docx", bomb), "unpack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProcessResult r = Check(c.file);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("无法检查文件“" + c.file + "”："), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

TEST_F(CheckLimits, MorePagesThanADocumentHasAreRefusedAndAHugePageIsDrawnWithinBoundedMemory) {
  const std::string many = Write("many.pdf", Pdf(501, 595, 842));
  ProcessResult r = Check(many);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("它有 501 页，多于公文可能有的 500 页"), std::string::npos) << r.err;

  // 14,400 pt square: drawn at full resolution its picture alone would take
  // 1.6 GB, twice over while copied.
  const std::string huge = Write("huge.pdf", Pdf(1, 14400, 14400));
  r = Check(huge, size_t{2} << 30);
  EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << r.err;
}

// LibreOffice's own temporary files (lu*.tmp) stay inside the converter's
// folder: a check killed while converting leaves none loose in $TMPDIR.
TEST_F(CheckLimits, AKilledConversionLeavesNoLibreOfficeFilesInTheTemporaryFolder) {
  QTemporaryDir temp, runtime;
  const std::string docx = Write("short.docx", Docx("<w:p><w:r><w:t>通知</w:t></w:r></w:p>"));
  QProcessEnvironment environment = CliEnvironment(home.path());
  environment.insert("TMPDIR", temp.path());
  // A converter of this test's own, stopped at the end.
  environment.insert("XDG_RUNTIME_DIR", runtime.path());
  const QString converter = runtime.filePath("vellumark");
  QProcess check;
  check.setProcessEnvironment(environment);
  check.start(CliProgram(), {"check", QString::fromStdString(docx)});
  ASSERT_TRUE(check.waitForStarted());
  // Until LibreOffice has made its temporary files inside the converter's folder.
  auto officeFilesInside = [&] {
    return !QDir(converter + "/tmp").entryList({"lu*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
  };
  for (int i = 0; i < 600 && !officeFilesInside() && check.state() == QProcess::Running; ++i) QThread::msleep(100);
  EXPECT_TRUE(officeFilesInside());
  check.kill();
  check.waitForFinished();
  EXPECT_EQ(QDir(temp.path()).entryList({"lu*"}, QDir::AllEntries | QDir::Hidden), QStringList());
  wp::SetConverterFolder(converter.toStdString());
  wp::StopOffice();
  wp::SetConverterFolder("");
}

}  // namespace
