// Documents written by LibreOffice go out as they came in: every part the
// word processor did not change keeps its bytes, and a change touches only
// what it was asked to change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "platform/files.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

std::string Fixture(const std::string& name) {
  return std::string(VELLUMARK_SOURCE_DIR) + "/tests/wordprocessor/fixtures/" + name;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each element child of w:body, serialised the same way for both sides.
std::vector<std::string> BodyChildren(const std::string& documentXml) {
  pugi::xml_document dom;
  dom.load_buffer(documentXml.data(), documentXml.size(), wp::ooxml::ParseFlags());
  std::vector<std::string> out;
  for (pugi::xml_node c : dom.child("w:document").child("w:body").children()) {
    if (c.type() != pugi::node_element) continue;
    pugi::xml_document one;
    one.append_copy(c);
    out.push_back(wp::ooxml::Serialize(one));
  }
  return out;
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, OpeningAndSavingChangesNoPart) {
  std::string path = Fixture(GetParam());
  std::string original = ReadAll(path);
  wp::Application app;
  wp::Document doc = app.Documents().Open(path, true, false);
  // Reading touches nothing.
  doc.Paragraphs().Item(1).Range().Text();
  doc.Paragraphs().Item(1).Range().Font().Size();
  doc.Shapes().Count();
  wp::Package before = wp::Package::FromZip(original, path);
  wp::Package after = wp::Package::FromZip(doc.SaveToBytes(), path);
  ASSERT_EQ(after.Names(), before.Names());
  for (const std::string& name : before.Names()) EXPECT_EQ(after.Get(name), before.Get(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(LibreOfficeDocuments, RoundTrip,
                         ::testing::Values("libreoffice-sample.docx", "libreoffice-shapes.docx"));

TEST(RoundTripEdit, AnInsertionChangesOnlyItsParagraph) {
  std::string path = Fixture("libreoffice-sample.docx");
  std::string original = ReadAll(path);
  wp::Application app;
  wp::Document doc = app.Documents().Open(path, false, false);
  doc.Paragraphs().Item(2).Range().InsertBefore(G("新的开头，"));
  QTemporaryDir dir;
  std::string saved = dir.filePath("saved.docx").toStdString();
  doc.SaveAs(saved);
  wp::Package before = wp::Package::FromZip(original, path);
  wp::Package after = wp::Package::FromZip(ReadAll(saved), saved);
  ASSERT_EQ(after.Names(), before.Names());
  for (const std::string& name : before.Names()) {
    if (name != "word/document.xml") EXPECT_EQ(after.Get(name), before.Get(name)) << name;
  }
  std::vector<std::string> a = BodyChildren(before.Get("word/document.xml"));
  std::vector<std::string> b = BodyChildren(after.Get("word/document.xml"));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == 1) {
      EXPECT_NE(a[i], b[i]);
    } else {
      EXPECT_EQ(a[i], b[i]) << "body element " << i;
    }
  }
  // The saved document reads back with the new text and its old formatting.
  wp::Document again = app.Documents().Open(saved, true, false);
  EXPECT_EQ(U(again.Paragraphs().Item(2).Range().Text()), "新的开头，第一段：加粗和italic文字，红色\r");
  // The new text took the formatting of the text it was put in front of.
  EXPECT_EQ(U(again.Paragraphs().Item(2).Range().Font().Name()), "SimSun");
}

TEST(LibreOfficeDocument, ParagraphsIncludeTableCellsInTextOrder) {
  wp::Application app;
  wp::Document doc = app.Documents().Open(Fixture("libreoffice-sample.docx"), true, false);
  std::vector<std::string> expected = {"关于示例工作的通知", "第一段：加粗和italic文字，红色",
                                       "　　第二段以两个全角空格开头。", "", "甲", "乙", "表格之后的段落。"};
  EXPECT_EQ(ParagraphTexts(doc), expected);
  EXPECT_TRUE(doc.Paragraphs().Item(1).Range().Font().Bold());
  EXPECT_EQ(doc.Paragraphs().Item(1).Range().ParagraphFormat().Alignment(), wp::wdAlignParagraphCenter);
  EXPECT_DOUBLE_EQ(doc.Paragraphs().Item(1).Range().Font().Size(), 16);
}

TEST(LibreOfficeDocument, ShapesOfATemplateRewrittenByLibreOfficeKeepTheirNumbers) {
  wp::Application app;
  wp::Document doc = app.Documents().Open(Fixture("libreoffice-shapes.docx"), false, false);
  ASSERT_EQ(doc.Shapes().Count(), 6);
  EXPECT_EQ(doc.Paragraphs().Count(), 20);
  wp::Shape line = doc.Shapes().Item(1);
  EXPECT_EQ(line.Line().ForeColor(), 0x0000FF);
  EXPECT_NEAR(line.Line().Weight(), 1.25, 0.01);
  wp::Shape mark = doc.Shapes().Item(6);
  EXPECT_EQ(U(mark.TextFrame().TextRange().Text()).substr(0, 27), "示例市人民政府文件");

  // An edit of a shape drops its stale legacy copy, and only its own.
  mark.SetWidth(425.29);
  mark.TextFrame().TextRange().SetText(G("示例县人民政府文件"));
  std::string bytes = doc.SaveToBytes();
  pugi::xml_document dom;
  ASSERT_TRUE(LoadPart(bytes, "word/document.xml", dom));
  EXPECT_EQ(dom.select_nodes("//mc:Fallback").size(), 5u);
  wp::Document again = app.Documents().Open([&] {
    static QTemporaryDir dir;
    std::string p = dir.filePath("again.docx").toStdString();
    WriteFile(p, bytes);
    return p;
  }(), true, false);
  EXPECT_NEAR(again.Shapes().Item(6).Width(), 425.29, 0.01);
  EXPECT_EQ(U(again.Shapes().Item(6).TextFrame().TextRange().Text()), "示例县人民政府文件\r");
  EXPECT_EQ(again.Shapes().Item(6).TextFrame().TextRange().Font().Color(), 0x0000FF);
}

}  // namespace

namespace {

TEST(SaveAs, ReplacesTheFileWholeOrNotAtAll) {
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  std::string path = dir.filePath("out.docx").toStdString();
  WriteFile(path, "the earlier file");
  doc.Paragraphs().Item(10).Range().InsertBefore(G("标题"));
  // A process killed in the middle of writing (here by the signal of a
  // file-size limit) leaves the earlier file as it was.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit noCore{0, 0}, limit{1000, 1000};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    doc.SaveAs(path);
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not interrupted";
  EXPECT_EQ(ReadAll(path), "the earlier file");
  doc.SaveAs(path);
  wp::Document again = app.Documents().Open(path, true, false);
  EXPECT_EQ(U(again.Paragraphs().Item(10).Range().Text()), "标题\r");
  try {
    doc.SaveAs(dir.filePath("no/such/folder/out.docx").toStdString());
    FAIL();
  } catch (const VmError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
  }
}

}  // namespace

namespace {

// The changed main part is deflated into the archive as it is serialised:
// a long one spans many pieces, every save writes the document as it then
// is, and libzip reads each archive back whole, its checksums checked.
TEST(SaveAs, EverySaveWritesTheDocumentAsItThenIs) {
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  std::string text;
  for (int i = 0; i < 20000; ++i) text += G("第" + std::to_string(i) + "段，用于检验分段写出的压缩包。") + "\r";
  doc.Paragraphs().Item(12).Range().InsertBefore(text);
  const std::string first = doc.SaveToBytes();
  EXPECT_EQ(doc.SaveToBytes(), first);
  doc.Paragraphs().Item(10).Range().InsertBefore(G("后来的标题"));
  const std::string second = doc.SaveToBytes();
  for (const std::string* bytes : {&first, &second}) {
    wp::Application reader;
    const std::string path = dir.filePath(bytes == &first ? "first.docx" : "second.docx").toStdString();
    WriteFile(path, *bytes);
    wp::Document back = reader.Documents().Open(path, true, false);
    EXPECT_EQ(U(back.Paragraphs().Item(12).Range().Text()), "第0段，用于检验分段写出的压缩包。\r");
    EXPECT_EQ(U(back.Paragraphs().Item(12 + 19999).Range().Text()), "第19999段，用于检验分段写出的压缩包。\r");
    EXPECT_EQ(U(back.Paragraphs().Item(10).Range().Text()), bytes == &first ? "\r" : "后来的标题\r");
  }
  // The archive is packed, not stored: well under its XML's size.
  EXPECT_LT(first.size(), wp::Package::FromZip(first, "first").Get("word/document.xml").size() / 4);
}

}  // namespace
