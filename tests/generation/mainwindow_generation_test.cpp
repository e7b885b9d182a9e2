// "输出到Word >>" in the main window: the request taken from the controls,
// the body trimmed in its editor, the document shown (and opened by
// LibreOffice) and the window minimised; without a profile the message and
// the settings window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include "support/widgettesting.h"
#include "app/mainwindow.h"
#include "support/docxreader.h"
#include "platform/codepage.h"
#include "settings/inifile.h"
#include "lists/attachmentwindow.h"
#include "platform/files.h"
#include "settings/settingswindow.h"
#include "support/printedpdf.h"
#include "support/process.h"
#include "support/showndocuments.h"
#include "wordprocessor/desktop.h"

class MainWindowGeneration : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    CaptureShownDocuments(session_, home_.path().toStdString() + "/shown", &opened);
  }
  void TearDown() override {
    ReleaseShownDocuments();
    TempDataHome::TearDown();
  }
  void PutProfile() {
    const std::string name = cp936::FromUtf8("示例市人民政府");
    Put("kvx.ini", "[kvx]\r\nfwjg=" + name + "\r\n[" + name + "]\r\nhtzt=" + cp936::FromUtf8("黑体") + "\r\n");
  }
  std::vector<std::string> opened;
};

// Each case typed into a fresh window: the body trimmed in its editor, the
// serial number stored, the document shown with its blocks in place, and
// LibreOffice opening the shown file with the texts in it.
TEST_F(MainWindowGeneration, GenerationFromTheWindow) {
  struct Case {
    const char *profile, *printingAuthority, *agencyCode, *serial, *title, *recipients, *typedBody;
    std::vector<const char*> bodyParagraphs;  // as printed below the title
    const char* number;
    std::vector<const char*> printedTexts;    // found in LibreOffice's text of the document
  };
  const Case cases[] = {
      {"示例市人民政府", "", "示政", "5", "关于示例工作的通知", "", "  第一段。\t\n\t第二段。 ",
       {"第一段。", "第二段。"}, "示政〔2026〕5号", {"关于示例工作的通知", "示政〔2026〕5号", "第一段。", "第二段。"}},
      {"某某市人民政府", "某某市人民政府办公室", "某政发", "7", "关于开展春季植树活动的通知", "各区人民政府",
       "  为改善生态环境，现将有关事项通知如下。\t\n　一、时间安排",
       {"为改善生态环境，现将有关事项通知如下。", "　一、时间安排"}, "某政发〔2026〕7号",
       {"关于开展春季植树活动的通知", "各区人民政府：", "某政发〔2026〕7号", "为改善生态环境，现将有关事项通知如下。",
        "某某市人民政府办公室"}},
  };
  const QString soffice = QStandardPaths::findExecutable("soffice");
  ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (soffice) is not installed; scripts/deps.sh installs it";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    opened.clear();
    const std::string name = cp936::FromUtf8(c.profile);
    std::string ini = "[kvx]\r\nfwjg=" + name + "\r\n[" + name + "]\r\nhtzt=" + cp936::FromUtf8("黑体") + "\r\n";
    if (*c.printingAuthority) ini += "name=" + cp936::FromUtf8(c.printingAuthority) + "\r\n";
    Put("kvx.ini", ini);
    auto quiet = std::make_unique<ModalAnswers>();
    TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
    ASSERT_TRUE(quiet->boxes.empty()) << quiet->Texts().join("|").toStdString();
    quiet.reset();
    window.show();
    window.ComboBox1->setEditText(c.agencyCode);
    window.Edit4->setText(c.serial);
    window.Edit7->setText(c.title);
    window.Edit11->setText(c.recipients);
    window.Memo2->setPlainText(c.typedBody);
    {
      ModalAnswers answers;
      window.Button5->click();
      EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(window.isMinimized());
    QStringList trimmed;
    for (const char* paragraph : c.bodyParagraphs) trimmed << QString::fromUtf8(paragraph);
    EXPECT_EQ(window.Memo2->toPlainText(), trimmed.join("\n"));
    EXPECT_EQ(IniFile(KvxFile("kvx.ini")).ReadString("jg", cp936::FromUtf8(c.agencyCode), ""), c.serial);

    Docx shown(opened[0]);
    const int title = shown.Find(c.title);
    ASSERT_GT(title, 0);
    for (size_t k = 0; k < c.bodyParagraphs.size(); ++k)
      EXPECT_EQ(shown.P(title + 3 + static_cast<int>(k)).text, c.bodyParagraphs[k]);
    EXPECT_GT(shown.Find(c.number), 0);

    QTemporaryDir out;
    // LibreOffice picks the import filter by the file's content.
    const QString document = out.filePath("shown.docx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(opened[0]), document));
    const ProcessResult convert = ConvertWithLibreOffice({document}, "pdf", out.path());
    const QString pdf = out.filePath("shown.pdf");
    ASSERT_GT(PdfPageCount(pdf), 0) << convert.err;
    // The printed words, without the spaces that the page's layout puts
    // between them.
    QString content;
    for (int page = 1; page <= PdfPageCount(pdf); ++page) content += PdfPageText(pdf, page);
    content.remove(QRegularExpression(R"(\s)"));
    for (const char* expected : c.printedTexts)
      EXPECT_TRUE(content.contains(expected)) << expected << "\n" << content.toStdString();
  }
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

  TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  window.Edit7->setText("关于示例工作的通知");
  window.Memo2->setPlainText("现将有关事项通知如下。");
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
  TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  QString dialog;
  struct Decline : SettingsDialogs {
    MissingFontsAnswer AskAboutMissingFonts(QWidget*, const QString&, const QString&, bool&) override {
      return MissingFontsAnswer::UseStandIns;
    }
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
  TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  window.Edit7->setText("关于示例工作的通知");
  window.Memo2->setPlainText("现将有关事项通知如下。");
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
