// The generation started from a window: the no-profile message and the
// settings window, the barcode window with the main window transparent
// while it is open, and the finished document handed to the desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "generation/windowhost.h"
#include "generationtesthost.h"
#include "wordprocessor/desktop.h"

namespace {

class WindowGeneration : public ::testing::Test, public GenerationFixture {
 protected:
  void SetUp() override {
    wp::SetShownDocumentsFolder(Path("shown"));
    wp::SetDocumentOpener([this](const std::string& path) {
      opened.push_back(path);
      return true;
    });
  }
  void TearDown() override {
    wp::SetDocumentOpener({});
    wp::SetShownDocumentsFolder("");
  }
  DocumentRequest Request(const std::string& json, bool barcode) {
    RequestFile file = ParseRequestFile(json, Path("r.json"), {2026, 3, 5});
    file.request.barcode = barcode;
    return file.request;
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
      box->accept();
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
  EXPECT_TRUE(RunGenerationFromWindow(Request(R"({"title": "通知"})", false), windows));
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
    return false;  // "<< 上一步"
  };
  EXPECT_FALSE(RunGenerationFromWindow(Request("{}", true), windows));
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
  EXPECT_FALSE(RunGenerationFromWindow(Request("{}", false), windows));
  EXPECT_EQ(message, "请先设置发文单位信息！");
  EXPECT_TRUE(settingsOpened);
  EXPECT_TRUE(opened.empty());
}

TEST_F(WindowGeneration, UnreadAttachmentsWarnAfterTheDocumentIsShown) {
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  std::string message;
  CloseNextMessageBox(&message);
  EXPECT_TRUE(RunGenerationFromWindow(
      Request(R"({"attachmentNames": ["方案"], "attachmentPaths": ["missing.doc"]})", false), windows));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_NE(message.find("附件1：方案"), std::string::npos) << message;
}
