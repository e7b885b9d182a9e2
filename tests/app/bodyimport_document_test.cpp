// The body import of Word documents, read by the built-in word processor;
// .doc files made by LibreOffice at test time.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <string>

#include "app/bodyimport.h"
#include "app/bodyimportdialog.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "wordprocessor/wordprocessor.h"
#include "support/printedpdf.h"
#include "support/gbk.h"

namespace {


// A document of five paragraphs: a title, an empty paragraph, a paragraph
// indented with two ideographic spaces, one with an ideographic space and
// then an ASCII space, and one with a tab in front and spaces behind.
QString MakeDocx(const QTemporaryDir& dir, const QString& name) {
  wp::Application app;
  wp::Document document = app.Documents().Add();
  document.Paragraphs().Item(1).Range().InsertBefore(
      G("关于做好年度工作的通知\r\r　　为了做好今年的工作，现通知如下。\r　 二、要求\r\t附：名单  "));
  const QString path = dir.filePath(name);
  document.SaveAs(path.toStdString());
  app.Quit(wp::wdDoNotSaveChanges);
  return path;
}

const QString kExpectedBody = QStringLiteral(
    "关于做好年度工作的通知\n\n为了做好今年的工作，现通知如下。\n 二、要求\n附：名单");

}  // namespace

TEST(BodyImportDocument, DocxParagraphsBecomeLines) {
  QTemporaryDir dir;
  const QString path = MakeDocx(dir, QStringLiteral("通知.docx"));
  QLineEdit edit15;
  QTextEdit memo2;
  memo2.setPlainText(QStringLiteral("旧正文"));
  ImportBodyFile(path, &edit15, &memo2);
  EXPECT_EQ(edit15.text(), path);
  EXPECT_EQ(memo2.toPlainText(), kExpectedBody);
}

TEST(BodyImportDocument, DocMadeByLibreOffice) {
  QTemporaryDir dir;
  const QString docx = MakeDocx(dir, QStringLiteral("source.docx"));
  const ProcessResult convert = ConvertWithLibreOffice({docx}, QStringLiteral("doc"), dir.path());
  const QString doc = dir.filePath(QStringLiteral("source.doc"));
  ASSERT_TRUE(QFile::exists(doc)) << convert.err;
  // A .doc under a Chinese name, as users keep them.
  const QString named = dir.filePath(QStringLiteral("来文.DOC"));
  ASSERT_TRUE(QFile::rename(doc, named));

  QLineEdit edit15;
  QTextEdit memo2;
  ImportBodyFile(named, &edit15, &memo2);
  EXPECT_EQ(memo2.toPlainText(), kExpectedBody);
}

TEST(BodyImportDocument, UnreadableDocumentKeepsTheBody) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("坏文件.docx"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a zip archive");
  }
  QLineEdit edit15;
  QTextEdit memo2;
  memo2.setPlainText(QStringLiteral("第一行\n第二行"));
  try {
    ImportBodyFile(path, &edit15, &memo2);
    FAIL() << "no error";
  } catch (const VmError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + path.toStdString() + "\".", 0), 0u)
        << error.what();
  }
  EXPECT_EQ(memo2.toPlainText(), QStringLiteral("第一行\n第二行"));
  EXPECT_EQ(edit15.text(), path);
}
