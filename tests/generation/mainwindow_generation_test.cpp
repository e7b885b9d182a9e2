// "输出到Word >>" in the main window: the request taken from the controls,
// the body trimmed in its editor, the document shown and the window
// minimised; without a profile the message and the settings window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "support/widgettesting.h"
#include "app/mainwindow.h"
#include "support/docxreader.h"
#include "platform/codepage.h"
#include "settings/inifile.h"
#include "lists/attachmentwindow.h"
#include "platform/files.h"
#include "settings/settingswindow.h"
#include "wordprocessor/desktop.h"

class MainWindowGeneration : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    wp::SetShownDocumentsFolder(home_.path().toStdString() + "/shown");
    wp::SetDocumentOpener([this](const std::string& path) {
      opened.push_back(path);
      return true;
    });
  }
  void TearDown() override {
    wp::SetDocumentOpener({});
    wp::SetShownDocumentsFolder("");
    TempDataHome::TearDown();
  }
  void PutProfile() {
    const std::string name = cp936::FromUtf8("示例市人民政府");
    Put("kvx.ini", "[kvx]\r\nfwjg=" + name + "\r\n[" + name + "]\r\nhtzt=" + cp936::FromUtf8("黑体") + "\r\n");
  }
  std::vector<std::string> opened;
};

TEST_F(MainWindowGeneration, GenerationFromTheWindow) {
  PutProfile();
  TForm2 window(ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  window.Edit7->setText("关于示例工作的通知");
  window.ComboBox1->setCurrentText("示政");
  window.Edit4->setText("5");
  window.Memo2->setPlainText("  第一段。\t\n\t第二段。 ");
  {
    ModalAnswers answers;
    window.Button5->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(window.isMinimized());
  EXPECT_EQ(window.Memo2->toPlainText(), "第一段。\n第二段。");
  Docx shown(opened[0]);
  const int title = shown.Find("关于示例工作的通知");
  ASSERT_GT(title, 0);
  EXPECT_EQ(shown.P(title + 3).text, "第一段。");
  EXPECT_EQ(shown.P(title + 4).text, "第二段。");
  EXPECT_GT(shown.Find("示政〔2026〕5号"), 0);
  EXPECT_EQ(IniFile(KvxFile("kvx.ini")).ReadString("jg", cp936::FromUtf8("示政"), ""), "5");
}

// Paths chosen in the attachment window reach the file system as its own
// bytes, whatever the folder and file names are, and each file's text
// (UTF-8 or GBK) fills its attachment page.
TEST_F(MainWindowGeneration, AttachmentsWithChineseFileAndFolderNames) {
  PutProfile();
  const QString folder = home_.path() + "/附件 材料";
  ASSERT_TRUE(QDir().mkpath(folder));
  struct Slot { QString path; std::string bytes; const char* name; const char* text; };
  const Slot files[] = {
      {home_.path() + "/plan.txt", "甲方案第一条\n", "方案", "甲方案第一条"},
      {folder + "/名单（第二批）.txt", cp936::FromUtf8("参会人员名单\r\n"), "名单", "参会人员名单"},
      {folder + "/说明.txt", "UTF-8 写的说明", "说明", "UTF-8 写的说明"},
  };
  for (const Slot& slot : files) ASSERT_EQ(ReplaceFileAtomically(slot.path.toStdString(), slot.bytes), 0);

  TForm2 window(ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  window.Edit7->setText("关于示例工作的通知");
  {
    ModalAnswers answers([&](QDialog* d) {
      auto* form = qobject_cast<TForm5*>(d);
      ASSERT_TRUE(form);
      for (size_t k = 0; k < std::size(files); ++k) {
        form->names[k]->setText(QString::fromUtf8(files[k].name));
        form->paths[k]->setText(files[k].path);
      }
      form->Button11->click();
    });
    window.Button9->click();
    ASSERT_EQ(answers.dialogs, 1);
  }
  {
    ModalAnswers answers;
    window.Button5->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_EQ(opened.size(), 1u);
  Docx shown(opened[0]);
  for (size_t k = 0; k < std::size(files); ++k) {
    const std::string heading = "附件" + std::to_string(k + 1) + "：" + files[k].name;
    const int at = shown.Find(heading);
    ASSERT_GT(at, 0) << heading;
    EXPECT_EQ(shown.P(at + 2).text, files[k].text) << heading;
  }
}

TEST_F(MainWindowGeneration, WithoutAProfileTheSettingsWindowOpens) {
  PutTemplate();
  TForm2 window(ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  QString dialog;
  struct Decline : SettingsDialogs {
    bool AskMissingFont(QWidget*, const QString&, const QString&) override { return false; }
  } decline;
  TForm10::SetDefaultDialogs(&decline);
  {
    ModalAnswers answers([&](QDialog* d) {
      dialog = d->metaObject()->className();
      d->reject();
    });
    window.Button5->click();
    ASSERT_FALSE(answers.boxes.empty());
    EXPECT_EQ(answers.boxes[0].text, "请先设置发文单位信息！");
  }
  TForm10::SetDefaultDialogs(nullptr);
  EXPECT_EQ(dialog, "TForm10");
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(window.isMinimized());
}

TEST_F(MainWindowGeneration, CopyNumberPrintedOrRefusedWithTheTypedTextKept) {
  PutProfile();
  TForm2 window(ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  window.Edit7->setText("关于示例工作的通知");
  window.ComboBox13->setCurrentText("机密");
  struct Case { const char *typed, *refusal, *printed; };
  const Case cases[] = {
      {"12.5", "份号应为1至6位数字，“12.5”不是。", nullptr},
      {"第7号", "份号应为1至6位数字，“第7号”不是。", nullptr},
      {"42", nullptr, "000042"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    opened.clear();
    window.showNormal();
    window.copyNumberEdit->setText(c.typed);
    {
      ModalAnswers answers;
      window.Button5->click();
      if (c.refusal) {
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_NE(answers.boxes[0].text.indexOf(c.refusal), -1) << answers.boxes[0].text.toStdString();
      } else {
        EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
      }
    }
    // Nothing the user typed is lost.
    EXPECT_EQ(window.copyNumberEdit->text(), c.typed);
    EXPECT_EQ(window.Edit7->text(), "关于示例工作的通知");
    if (!c.refusal) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(Docx(opened[0]).P(1).text, c.printed);
      EXPECT_EQ(Docx(opened[0]).P(2).text, "机  密");
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}
