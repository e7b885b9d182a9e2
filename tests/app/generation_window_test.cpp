// "输出到Word >>" in the program as built: the request taken from the
// window, the generation run, the document shown, and LibreOffice opening it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>

#include "app/mainwindow.h"
#include "platform/codepage.h"
#include "settings/inifile.h"
#include "settings/processvalues.h"
#include "support/widgettesting.h"
#include "wordprocessor/desktop.h"

namespace {

class GenerationWindowTest : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    wp::SetShownDocumentsFolder(shown_.path().toStdString());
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
  QTemporaryDir shown_;
  std::vector<std::string> opened;
};

}  // namespace

TEST_F(GenerationWindowTest, AGenerationFromTheWindowShowsADocumentThatLibreOfficeOpens) {
  auto quiet = std::make_unique<ModalAnswers>();
  TForm2 window(ProgramActions(), [] { return QDate(2026, 3, 5); });
  ASSERT_TRUE(quiet->boxes.empty()) << quiet->Texts().join("|").toStdString();
  quiet.reset();
  IniFile(SettingsPath).WriteString("kvx", "fwjg", cp936::FromUtf8("某某市人民政府"));
  IniFile(SettingsPath).WriteString(cp936::FromUtf8("某某市人民政府"), "name", cp936::FromUtf8("某某市人民政府办公室"));

  window.show();
  window.ComboBox1->setEditText("某政发");
  window.Edit4->setText("7");
  window.Edit7->setText("关于开展春季植树活动的通知");
  window.Edit11->setText("各区人民政府");
  window.Memo2->setPlainText("  为改善生态环境，现将有关事项通知如下。\t\n　一、时间安排");
  ModalAnswers answers;
  window.Button5->click();
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
  // The run trimmed the body in the window and stored the serial number.
  EXPECT_EQ(window.Memo2->toPlainText(), "为改善生态环境，现将有关事项通知如下。\n　一、时间安排");
  EXPECT_EQ(IniFile(SettingsPath).ReadString("jg", cp936::FromUtf8("某政发"), ""), "7");

  const QString soffice = QStandardPaths::findExecutable("soffice");
  ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (soffice) is not installed; scripts/deps.sh installs it";
  QTemporaryDir out, profile;
  // LibreOffice picks the import filter by the file's content.
  QString document = out.filePath("shown.docx");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(opened[0]), document));
  QProcess convert;
  convert.start(soffice, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to",
                          "txt:Text (encoded):UTF8", "--outdir", out.path(), document});
  ASSERT_TRUE(convert.waitForFinished(180000));
  QFile text(out.filePath("shown.txt"));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
  const QString content = QString::fromUtf8(text.readAll());
  for (const char* expected : {"关于开展春季植树活动的通知", "各区人民政府：", "某政发〔2026〕7号",
                               "为改善生态环境，现将有关事项通知如下。", "某某市人民政府办公室"})
    EXPECT_TRUE(content.contains(expected)) << expected << "\n" << content.toStdString();
}
