// The barcode preview from the barcode window's button: a new document with
// the field table over the symbol, shown in the desktop's word processor or
// in WPS Office.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include "barcode/barcodepreview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <optional>

#include "barcode/barcodewindow.h"
#include "support/barcodeexample.h"
#include "support/pdf417_decode.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "pugixml.hpp"
#include "settings/inifile.h"
#include "support/testsession.h"
#include "support/showndocuments.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"
#include "support/gbk.h"

namespace {

std::string U(const std::string& gbk) { return cp936::ToUtf8(gbk); }

class PreviewForm2d : public TForm2d {
 public:
  using TForm2d::TForm2d;
  std::vector<QString> messages, errors;
  int minimised = 0;

 protected:
  void ShowMessage(const QString& text) override { messages.push_back(text); }
  void ReportError(const QString& text) override { errors.push_back(text); }
  void MinimiseProgram() override {
    ++minimised;
    TForm2d::MinimiseProgram();
  }
};

// Settings, the folder for shown documents, a recorded desktop opener and
// a PATH without WPS Office (tests add a stand-in where they want one).
class BarcodePreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    IniFile settings(session_.settingsPath);
    settings.WriteString("kvx", "fwjg", G("示例市人民政府"));
    CaptureShownDocuments(session_, dir_.filePath("shown").toStdString(), &opened_);
    savedPath_ = qgetenv("PATH");
    qputenv("PATH", dir_.filePath("bin").toUtf8() + ":/usr/bin:/bin");
    QDir().mkpath(dir_.filePath("bin"));
  }
  void TearDown() override {
    ReleaseShownDocuments();
    qputenv("PATH", savedPath_);
  }

  // A stand-in "wps" that writes the file it was given into wps-args.
  void InstallWps() {
    const QString script = dir_.filePath("bin/wps");
    const std::string text = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir_.filePath("wps-args").toStdString() + "'\n";
    ASSERT_EQ(ReplaceFileAtomically(script.toStdString(), text), 0);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  std::string WpsArguments() {
    for (int i = 0; i < 200; ++i) {
      if (auto bytes = ReadFileBytes(dir_.filePath("wps-args").toStdString())) return *bytes;
      QThread::msleep(25);
    }
    return "<wps not started>";
  }

  QTemporaryDir dir_;
  Session session_ = SessionIn(dir_.path().toStdString());
  QByteArray savedPath_;
  std::vector<std::string> opened_;
};

// What the shown preview document holds: its paragraph texts, whether the
// heading is bold, and the decoded symbol of its one picture.
struct PreviewContent {
  std::vector<std::string> paragraphs;
  bool headingBold = false;
  int pictures = 0;
  bool pictureInLastParagraph = false;
  std::optional<std::string> symbol;
};

PreviewContent Read(const std::string& path) {
  PreviewContent content;
  const std::string bytes = ReadFileBytes(path).value_or("");
  wp::Application application;
  wp::Document document = application.Documents().Add(path);
  wp::Paragraphs paragraphs = document.Paragraphs();
  for (int i = 1; i <= paragraphs.Count(); ++i) content.paragraphs.push_back(U(paragraphs.Item(i).Range().Text()));
  content.headingBold = paragraphs.Item(1).Range().Font().Bold();
  content.pictures = document.InlineShapes().Count();
  const wp::Package package = wp::Package::FromZip(bytes, path);
  const std::string& body = package.Get("word/document.xml");
  pugi::xml_document dom;
  if (dom.load_buffer(body.data(), body.size()))
    content.pictureInLastParagraph = bool(dom.select_node("/w:document/w:body/w:p[last()]//wp:inline"));
  for (const std::string& name : package.Names()) {
    if (name.rfind("word/media/", 0) != 0) continue;
    const std::string& png = package.Get(name);
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    content.symbol = pdf417test::DecodeImage(picture);
  }
  return content;
}

const std::vector<std::string> kExampleTable = {
    "公文二维条码信息字段表\r",
    "\r",
    "条码版本标识：GB0626-2005\r",
    "条码编号：ZX000124\r",
    "发文单位：示例市人民政府\r",
    "文种或刊名：通知\r",
    "文号或期号：示政〔2013〕5号\r",
    "主送单位：各区人民政府\r",
    "文件标题：关于示例工作的通知\r",
    "秘密等级：无\r",
    "紧急程度：特急\r",
    "成文日期：20130305\r",
    "发布层次：\r",
    "条码制作单位：示例市人民政府办公厅\r",
    "条码制作日期：20130306\r",
    "自定义字段：\r",
    "\r",
};

TEST_F(BarcodePreview, WordButtonShowsTheFieldTableOverTheSymbol) {
  QWidget mainWindow;
  PreviewForm2d form(session_, &mainWindow, ExampleBarcodePrefill());
  mainWindow.show();
  form.show();
  ASSERT_EQ(form.BitBtn1->text(), QString::fromUtf8("查看(Word)"));
  form.BitBtn1Click();
  ASSERT_TRUE(form.errors.empty()) << form.errors[0].toStdString();
  EXPECT_TRUE(form.messages.empty());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(opened_[0].ends_with(".dotx"));

  const PreviewContent content = Read(opened_[0]);
  std::vector<std::string> expected = kExampleTable;
  ASSERT_GE(content.paragraphs.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(content.paragraphs.begin(), content.paragraphs.begin() + expected.size()),
            expected);
  EXPECT_TRUE(content.headingBold);
  EXPECT_EQ(content.pictures, 1);
  EXPECT_TRUE(content.pictureInLastParagraph);
  EXPECT_EQ(content.symbol, std::optional<std::string>(BarcodePayload(form.Record())));

  // The window stays open; the program steps aside; nothing is confirmed or
  // stored; the clipboard holds the symbol.
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.minimised, 1);
  EXPECT_TRUE(form.isMinimized());
  EXPECT_TRUE(mainWindow.isMinimized());
  EXPECT_FALSE(form.Confirmed());
  EXPECT_EQ(IniFile(session_.settingsPath).ReadString(G("示例市人民政府"), "tmbh", "<none>"), "<none>");
  EXPECT_EQ(pdf417test::DecodeImage(QGuiApplication::clipboard()->image()), BarcodePayload(form.Record()));

  // Each preview is a new document.
  form.BitBtn1Click();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_NE(opened_[1], opened_[0]);
}

TEST_F(BarcodePreview, WpsButtonOpensTheDocumentInWpsWhenInstalled) {
  IniFile(session_.settingsPath).WriteString(G("示例市人民政府"), "wwww", "wps");
  {
    // Not installed: the desktop's word processor shows it.
    PreviewForm2d form(session_, nullptr, ExampleBarcodePrefill());
    form.show();
    ASSERT_EQ(form.BitBtn1->text(), QString::fromUtf8("查看(WPS)"));
    form.BitBtn1Click();
    ASSERT_TRUE(form.errors.empty()) << form.errors[0].toStdString();
    EXPECT_EQ(opened_.size(), 1u);
  }
  InstallWps();
  PreviewForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.show();
  form.Memo2->setPlainText(QString::fromUtf8("第一行\n第二行"));
  form.BitBtn1Click();
  ASSERT_TRUE(form.errors.empty()) << form.errors[0].toStdString();
  EXPECT_EQ(opened_.size(), 1u);  // not the desktop's
  std::string arguments = WpsArguments();
  ASSERT_TRUE(arguments.ends_with(".dotx\n")) << arguments;
  arguments.pop_back();
  const PreviewContent content = Read(arguments);
  EXPECT_EQ(content.symbol, std::optional<std::string>(BarcodePayload(form.Record())));
  // The custom field's two lines stay two lines in the table.
  ASSERT_GE(content.paragraphs.size(), 18u);
  EXPECT_EQ(content.paragraphs[15], "自定义字段：第一行\r");
  EXPECT_EQ(content.paragraphs[16], "第二行\r");
}

TEST_F(BarcodePreview, FailuresLeaveTheWindowOpen) {
  // A check failure opens nothing.
  PreviewForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.show();
  form.Edit4->clear();
  form.BitBtn1Click();
  EXPECT_EQ(form.messages.size(), 1u);
  EXPECT_TRUE(opened_.empty());
  // A text too big opens nothing either.
  form.Edit4->setText("5");
  form.Memo2->setPlainText(QString(6000, 'x'));
  form.BitBtn1Click();
  ASSERT_EQ(form.errors.size(), 1u);
  EXPECT_EQ(form.errors[0], "The text is too big");
  EXPECT_TRUE(opened_.empty());
  // A word processor that cannot be started is reported.
  form.Memo2->clear();
  // The preview is written all the same: the message says where, over the
  // window, and the window stays open.
  session_.opener = [](const std::string&) { return false; };
  QString shownText;
  QTimer::singleShot(0, [&shownText] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->objectName() != "FileNotOpenedBox") return;
    shownText = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  form.BitBtn1Click();
  EXPECT_EQ(form.errors.size(), 1u);
  EXPECT_TRUE(shownText.contains(".dotx")) << shownText.toStdString();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.Confirmed());
}

}  // namespace
