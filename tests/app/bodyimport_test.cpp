// The body import: text files and documents into the body editor.
#include "app/bodyimport.h"
#include "generation/filelines.h"
#include "platform/linetext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <string>
#include <vector>

#include "app/bodyimportdialog.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "support/gbk.h"

namespace {


QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
  QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

}  // namespace

TEST(BodyImport, ExtensionIsTakenFromTheFileNameInLowerCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/user/通知.TXT", ".txt"}, {"/home/user/a.b.Docx", ".docx"}, {"/home/u.v/readme", ""},
      {"noextension", ""},             {"/tmp/.txt", ".txt"},            {"/tmp/x.", "."},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(LowerFileExtension(path), extension) << path;
}

TEST(BodyImport, ParagraphStripping) {
  const std::string ideo = "\xA1\xA1";  // "　" in code page 936
  const std::vector<std::pair<std::string, std::string>> cases = {
      {G("正文\r"), G("正文")},
      {"  \t" + G("正文") + " \t\r", G("正文")},
      // Two ideographic spaces before the text go.
      {ideo + ideo + G("为了做好"), G("为了做好")},
      // The low characters are stripped once, before the ideographic
      // spaces: an ASCII space after an ideographic space stays.
      {ideo + " " + G("为了"), " " + G("为了")},
      {" " + ideo + G("为了"), G("为了")},
      // Ideographic spaces at the end stay.
      {G("为了") + ideo + "\r", G("为了") + ideo},
      {"\r", ""},
      {"", ""},
      {ideo + ideo, ""},
  };
  for (const auto& [paragraph, line] : cases) EXPECT_EQ(ParagraphLine(paragraph), line);
  EXPECT_EQ(BodyText(DocumentLines({G("标题\r"), "\r", ideo + ideo + G("正文。\r")})),
            G("标题") + "\n\n" + G("正文。"));
}

TEST(BodyImport, TextFileBytes) {
  const std::string text = G("各单位：\n　　现将有关事项通知如下。");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {cp936::ToUtf8(text), text},                        // UTF-8
      {"\xEF\xBB\xBF" + cp936::ToUtf8(text), text},       // UTF-8 with byte-order mark
      {text, text},                                       // GB18030
      {G("甲\r\n乙\r\n"), G("甲\n乙")},              // CR LF, last break dropped
      {G("甲\r乙\n\n"), G("甲\n乙\n")},              // CR alone; an empty last line stays
      {std::string("ab\0cd", 5), "abcd"},                 // a NUL dropped, the text around it kept
      {"", ""},
  };
  for (const auto& [bytes, body] : cases) EXPECT_EQ(BodyText(TextFileLines(bytes, "/tmp/body.txt")), body);
}

TEST(BodyImport, TextFilesIntoTheBodyEditor) {
  QTemporaryDir dir;
  QLineEdit edit15;
  QTextEdit memo2;
  // Characters beyond GBK keep their GB18030 form: nothing is lost.
  const QString text = QStringLiteral("关于㐀字的说明\n　　正文第一段。");
  const std::string gb18030 = cp936::FromUtf8(text.toUtf8().toStdString());
  const QString gbPath = WriteFile(dir, QStringLiteral("国标.TXT"), gb18030);
  ImportBodyFile(gbPath, &edit15, &memo2);
  EXPECT_EQ(edit15.text(), gbPath);
  EXPECT_EQ(memo2.toPlainText(), text);

  // A second import replaces the body; the text path keeps ideographic
  // spaces, which only the document path strips.
  const QString utf8Path = WriteFile(dir, QStringLiteral("通知.txt"), "　　第二个文件\r\n");
  ImportBodyFile(utf8Path, &edit15, &memo2);
  EXPECT_EQ(edit15.text(), utf8Path);
  EXPECT_EQ(memo2.toPlainText(), QStringLiteral("　　第二个文件"));
}

TEST(BodyImport, FailedImportKeepsTheBody) {
  QTemporaryDir dir;
  QLineEdit edit15;
  QTextEdit memo2;
  memo2.setPlainText(QStringLiteral("用户已输入的正文"));
  const QString missing = dir.filePath(QStringLiteral("不存在.txt"));
  const QString device = dir.filePath(QStringLiteral("zero.txt"));
  ASSERT_EQ(::symlink("/dev/zero", device.toUtf8().constData()), 0);
  std::string garbage(4096, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919 % 251);
  const QString binary = WriteFile(dir, QStringLiteral("程序.txt"), garbage);
  const std::pair<QString, std::string> cases[] = {
      {missing, "No such file or directory"},
      {device, "It is not an ordinary file (a device, a pipe or a socket)."},
      {binary, "It is not a text file (UTF-8, UTF-16 or GBK)."},
  };
  for (const auto& [path, reason] : cases) {
    try {
      ImportBodyFile(path, &edit15, &memo2);
      ADD_FAILURE() << "no error for " << path.toStdString();
    } catch (const VmError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + path.toStdString() + "\". " + reason);
    }
    EXPECT_EQ(memo2.toPlainText(), QStringLiteral("用户已输入的正文"));
  }
}

namespace {
// Answers the next file dialog: checks its filters, then picks `path`, or
// cancels when `path` is empty.
void AnswerFileDialog(const QString& path, QStringList* filtersSeen) {
  QTimer::singleShot(0, [path, filtersSeen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    *filtersSeen = dialog->nameFilters();
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    if (path.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(path);
      static_cast<QDialog*>(dialog)->accept();
    }
  });
}
}  // namespace

TEST(BodyImport, ImportButtonAsksForTheFile) {
  QTemporaryDir dir;
  QWidget window;
  QLineEdit edit15(&window);
  QTextEdit memo2(&window);
  edit15.setText(QStringLiteral("/tmp/上次.txt"));
  memo2.setPlainText(QStringLiteral("原有正文"));

  QStringList filters;
  AnswerFileDialog(QString(), &filters);
  RunBodyImport(&window, &edit15, &memo2);
  EXPECT_EQ(filters, (QStringList{QStringLiteral("Word文档 (*.doc *.docx)"), QStringLiteral("文本文档 (*.txt)"),
                                  QStringLiteral("所有文件 (*)")}));
  EXPECT_EQ(edit15.text(), QStringLiteral("/tmp/上次.txt"));
  EXPECT_EQ(memo2.toPlainText(), QStringLiteral("原有正文"));

  const QString path = WriteFile(dir, QStringLiteral("新.txt"), "新的正文");
  AnswerFileDialog(path, &filters);
  RunBodyImport(&window, &edit15, &memo2);
  EXPECT_EQ(edit15.text(), path);
  EXPECT_EQ(memo2.toPlainText(), QStringLiteral("新的正文"));
}
