// The generation started from a window: the no-profile message and the
// settings window, the barcode window with the main window transparent
// while it is open, and the finished document handed to the desktop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "app/windowhost.h"
#include "platform/desktopopen.h"
#include "widgets/helppages.h"
#include "support/generationtesthost.h"
#include "support/showndocuments.h"
#include "wordprocessor/desktop.h"

namespace {

class WindowGeneration : public ::testing::Test, public GenerationFixture {
 protected:
  void SetUp() override {
    CaptureShownDocuments(session, Path("shown"), &opened);
  }
  void TearDown() override {
    ReleaseShownDocuments();
  }
  std::vector<std::string> opened;
  QWidget mainWindow;
};

// Closes the next modal window (a message box) once it is shown, and
// remembers its text.
void CloseNextMessageBox(std::string* text) {
  QTimer::singleShot(0, [text] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      *text = box->text().toStdString();
      // A question's default answer goes on with the run.
      if (QAbstractButton* answer = box->defaultButton()) answer->click();
      else box->accept();
    }
  });
}

}  // namespace

TEST_F(WindowGeneration, CompletedRunShowsTheDocument) {
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  bool trimmed = false;
  windows.trimBody = [&] {
    trimmed = true;
    return std::vector<std::string>{G("正文")};
  };
  EXPECT_TRUE(RunGenerationFromWindow(session, WindowRequest(R"({"title": "通知"})", false), windows));
  EXPECT_TRUE(trimmed);
  ASSERT_EQ(opened.size(), 1u);
  Docx shown(opened[0]);
  EXPECT_GT(shown.Find("正文"), 0);
  EXPECT_GT(shown.Find("通知"), 0);
}

TEST_F(WindowGeneration, BarcodeWindowWithTheMainWindowTransparent) {
  SetKey("tmbh", "ZX000999");
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  double opacityWhileOpen = -1;
  std::string number;
  windows.barcodeWindow = [&](const gen::BarcodePrefill& prefill) {
    opacityWhileOpen = mainWindow.windowOpacity();
    number = prefill.number;
    return std::optional<BarcodeRecord>();  // "<< 上一步"
  };
  EXPECT_FALSE(RunGenerationFromWindow(session, WindowRequest("{}", true), windows));
  EXPECT_EQ(opacityWhileOpen, 0.0);
  EXPECT_EQ(mainWindow.windowOpacity(), 1.0);
  EXPECT_EQ(number, "ZX001000");
  EXPECT_TRUE(opened.empty());
}

TEST_F(WindowGeneration, NoProfileSaysSoAndOpensTheSettingsWindow) {
  Ini().DeleteKey("kvx", "fwjg");
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  bool settingsOpened = false;
  windows.settingsWindow = [&] { settingsOpened = true; };
  std::string message;
  CloseNextMessageBox(&message);
  EXPECT_FALSE(RunGenerationFromWindow(session, WindowRequest("{}", false), windows));
  EXPECT_EQ(message, "请先设置发文单位信息！");
  EXPECT_TRUE(settingsOpened);
  EXPECT_TRUE(opened.empty());
}

// An attachment file that cannot be opened is named before any number is
// taken, once: the clerk cancels (nothing made) or goes on (the document
// made with the attachment's heading only, and no second message).
TEST_F(WindowGeneration, AnUnopenableAttachmentIsNamedOnceBeforeTheRunWithCancel) {
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  for (const char* press : {"取消", "继续生成"}) {
    SCOPED_TRACE(press);
    std::vector<std::string> messages;
    // Answers every message box of the run: the first by `press`, the rest
    // (there should be none) by closing them.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      messages.push_back(box->text().toStdString());
      for (QAbstractButton* button : box->buttons())
        if (messages.size() == 1 && button->text() == QString::fromUtf8(press)) button->click();
      if (box->isVisible()) box->reject();
    });
    answer.start(50);
    const size_t openedBefore = opened.size();
    const bool made = RunGenerationFromWindow(
        session, WindowRequest(R"({"attachmentNames": ["方案"], "attachmentPaths": ["missing.doc"]})", false), windows).completed;
    answer.stop();
    const bool goOn = std::string(press) == "继续生成";
    EXPECT_EQ(made, goOn);
    EXPECT_EQ(opened.size(), openedBefore + (goOn ? 1 : 0));
    ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(messages[0].find("附件1：方案（"), 0u) << messages[0];
    EXPECT_NE(messages[0].find("/missing.doc）无法读取"), std::string::npos) << messages[0];
  }
}

namespace {

// Answers the message about a document or page the desktop could not open:
// keeps its text and presses "打开所在文件夹".
void PressOpenFolderInNextMessage(QString* text) {
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    *text = box->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text() == QString::fromUtf8("打开所在文件夹")) button->click();
    if (box->isVisible()) box->reject();
  });
}

}  // namespace

TEST_F(WindowGeneration, ShownDocumentsGoByTheirNumberAndTitleNeverByTheirFirstLine) {
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  struct Case {
    const char* request;
    const char* fileName;
  };
  // A secret document's first line is its copy number or marking: the name
  // never takes it.
  const Case cases[] = {
      {R"({"secrecyLevel": "秘密", "secrecyPeriod": "1年", "title": "  关于春节放假的通知 ", "agencyCode": "京政发",
          "serialNumber": "7"})",
       "京政发〔2026〕7号 关于春节放假的通知.dotx"},
      {R"({"secrecyLevel": "秘密", "secrecyPeriod": "1年", "agencyCode": "京政发", "serialNumber": "8"})",
       "京政发〔2026〕8号.dotx"},
      {R"({"secrecyLevel": "秘密", "secrecyPeriod": "1年", "title": "关于春节放假的通知"})",
       "关于春节放假的通知.dotx"},
      {R"({"secrecyLevel": "秘密", "secrecyPeriod": "1年"})", "公文.dotx"},
  };
  for (const Case& c : cases) {
    opened.clear();
    // A secret document without a copy number is warned about, and made.
    std::string warning;
    CloseNextMessageBox(&warning);
    ASSERT_TRUE(RunGenerationFromWindow(session, WindowRequest(c.request, false), windows)) << c.request;
    EXPECT_EQ(warning, "涉密公文应当标注份号\n\n仍要生成公文吗？") << c.request;
    ASSERT_EQ(opened.size(), 1u) << c.request;
    EXPECT_EQ(QFileInfo(QString::fromStdString(opened[0])).fileName(), QString::fromUtf8(c.fileName));
  }
}

TEST_F(WindowGeneration, RemadeDocumentsWithTheSameCopyNumberKeepTheirOwnFiles) {
  // Two secret documents, each copy 12, made again from the register.
  const char* requests[] = {
      R"({"secrecyLevel": "秘密", "secrecyPeriod": "1年", "copyNumber": "12", "title": "甲通知",
          "agencyCode": "京政发", "numberYear": "2026", "serialNumber": "3", "body": "正文。"})",
      R"({"secrecyLevel": "秘密", "secrecyPeriod": "1年", "copyNumber": "12", "title": "乙通知",
          "agencyCode": "京政发", "numberYear": "2026", "serialNumber": "4", "body": "正文。"})",
  };
  for (const char* request : requests) ASSERT_TRUE(RemakeDocumentFromWindow(session, request, "登记号 1", &mainWindow));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(opened[0])).fileName(), "京政发〔2026〕3号 甲通知.dotx");
  EXPECT_EQ(QFileInfo(QString::fromStdString(opened[1])).fileName(), "京政发〔2026〕4号 乙通知.dotx");
  EXPECT_GT(Docx(opened[0]).Find("甲通知"), 0);
  EXPECT_GT(Docx(opened[1]).Find("乙通知"), 0);
  // The same document made again goes beside the first, not over it.
  ASSERT_TRUE(RemakeDocumentFromWindow(session, requests[0], "登记号 1", &mainWindow));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(opened[2])).fileName(), "京政发〔2026〕3号 甲通知 (2).dotx");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(opened[0])));
}

TEST_F(WindowGeneration, ADocumentTheDesktopCannotOpenIsNamedWithItsFolder) {
  session.opener = [](const std::string&) { return false; };
  std::vector<QString> desktopOpened;
  SetDesktopOpener([&](const QString& path) {
    desktopOpened.push_back(path);
    return true;
  });
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  QString message;
  PressOpenFolderInNextMessage(&message);
  EXPECT_TRUE(RunGenerationFromWindow(session, WindowRequest(R"({"title": "通知"})", false), windows));
  SetDesktopOpener({});
  const QString written = QString::fromStdString(Path("shown")) + QString::fromUtf8("/通知.dotx");
  EXPECT_TRUE(QFileInfo::exists(written));
  EXPECT_TRUE(message.contains(written)) << message.toStdString();
  EXPECT_EQ(desktopOpened, std::vector<QString>{QString::fromStdString(Path("shown"))});
}

TEST(HelpPageWithoutBrowser, TheMessageNamesThePageAndOpensItsFolder) {
  QTemporaryDir cache;
  QByteArray old = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  std::vector<QString> asked;
  SetDesktopOpener([&](const QString& path) {
    asked.push_back(path);
    return !path.endsWith(".html");  // no browser, but a file manager
  });
  QWidget window;
  QString message;
  PressOpenFolderInNextMessage(&message);
  const QString page = OpenHelpPage("/helpx.html", &window);
  SetDesktopOpener({});
  if (old.isNull()) qunsetenv("XDG_CACHE_HOME");
  else qputenv("XDG_CACHE_HOME", old);
  EXPECT_EQ(page, cache.path() + "/vellumark/help/helpx.html");
  EXPECT_TRUE(message.contains(page)) << message.toStdString();
  EXPECT_EQ(asked, (std::vector<QString>{page, cache.path() + "/vellumark/help"}));
}

