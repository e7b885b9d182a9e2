// A whole run with the barcode switch on, from the main window's
// "输出到Word >>": the barcode window over a transparent main window, the
// symbol in the colophon of the document shown, and the next run proposing
// the next barcode number.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/mainwindow.h"
#include "app/windowhost.h"
#include "barcode/barcodewindow.h"
#include "generation/requestfile.h"
#include "support/pdf417_decode.h"
#include "platform/codepage.h"
#include "platform/qtext.h"
#include "register/registerlocation.h"
#include "settings/inifile.h"
#include "support/widgettesting.h"
#include "support/showndocuments.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"
#include "support/gbk.h"

namespace {

class BarcodeRunFromMainWindow : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    CaptureShownDocuments(session_, (home_.path() + "/shown").toStdString(), &shown);
  }
  void TearDown() override {
    ReleaseShownDocuments();
    TempDataHome::TearDown();
  }
  // The main window shown, its form filled for document 示政〔2024〕5号 with
  // the barcode, the profile's last confirmed barcode number ZX000123.
  std::unique_ptr<TForm2> FilledWindow(const char* title) {
    auto quiet = std::make_unique<ModalAnswers>();
    auto window = std::make_unique<TForm2>(session_, ProgramActions(), [] { return QDate(2024, 3, 5); });
    quiet.reset();
    window->show();
    {
      IniFile settings(session_.settingsPath);
      settings.WriteString("kvx", "fwjg", G("示例市人民政府"));
      settings.WriteString(G("示例市人民政府"), "name", G("示例市人民政府办公厅"));
      settings.WriteString(G("示例市人民政府"), "tmbh", "ZX000123");
    }
    window->Edit7->setText(QString::fromUtf8(title));
    window->Edit11->setText(QString::fromUtf8("各区人民政府"));
    window->ComboBox1->setEditText(QString::fromUtf8("示政"));
    window->Edit4->setText("5");
    window->Memo2->setPlainText(QString::fromUtf8("正文第一段。"));
    window->CheckBox1->setChecked(true);
    return window;
  }
  std::vector<std::string> shown;
};

// What the barcode window showed and did in one run.
struct BarcodeWindowSeen {
  bool shown = false;
  double mainOpacity = -1;
  QString number;
  std::string payload;
};

// The one picture of a shown document, decoded, and whether the colophon's
// printing line anchors it.
struct ColophonSymbol {
  std::optional<std::string> decoded;
  bool anchoredInPrintingLine = false;
};

ColophonSymbol ReadColophon(const std::string& path) {
  ColophonSymbol result;
  const std::string bytes = ReadFileBytes(path).value_or("");
  const wp::Package package = wp::Package::FromZip(bytes, path);
  for (const std::string& name : package.Names()) {
    if (name.rfind("word/media/", 0) != 0) continue;
    const std::string& png = package.Get(name);
    result.decoded = pdf417test::DecodeImage(
        QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size())));
  }
  const std::string& xml = package.Get("word/document.xml");
  pugi::xml_document dom;
  dom.load_buffer(xml.data(), xml.size());
  result.anchoredInPrintingLine =
      bool(dom.select_node("/w:document/w:body/w:p[.//w:t[contains(., '印发')]]//wp:anchor[.//pic:pic]"));
  return result;
}

TEST_F(BarcodeRunFromMainWindow, ConfirmedSymbolGoesIntoTheColophonAndTheNextRunProposesTheNextNumber) {
  const std::unique_ptr<TForm2> started = FilledWindow("关于示例工作的通知");
  TForm2& window = *started;

  // Confirmed with "下一步 >>".
  BarcodeWindowSeen seen;
  {
    ModalAnswers answers([&](QDialog* dialog) {
      auto* form = qobject_cast<TForm2d*>(dialog);
      if (!form) return dialog->reject();
      seen.shown = true;
      seen.mainOpacity = window.windowOpacity();
      seen.number = form->Edit1->text();
      seen.payload = BarcodePayload(form->Record());
      form->BitBtn3->click();
    });
    window.Button5->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.mainOpacity, 0.0);
  EXPECT_EQ(window.windowOpacity(), 1.0);
  EXPECT_EQ(seen.number, "ZX000124");
  EXPECT_EQ(IniFile(session_.settingsPath).ReadString(G("示例市人民政府"), "tmbh", ""), "ZX000124");
  ASSERT_EQ(shown.size(), 1u);
  const ColophonSymbol colophon = ReadColophon(shown[0]);
  EXPECT_EQ(colophon.decoded, std::optional<std::string>(seen.payload));
  EXPECT_TRUE(colophon.anchoredInPrintingLine);
  EXPECT_TRUE(window.isMinimized());

  // The next run proposes the next number; "<< 上一步" ends it untouched.
  window.showNormal();
  seen = {};
  {
    ModalAnswers answers([&](QDialog* dialog) {
      auto* form = qobject_cast<TForm2d*>(dialog);
      if (!form) return dialog->reject();
      seen.shown = true;
      seen.number = form->Edit1->text();
      form->BitBtn2->click();
    });
    window.Button5->click();
  }
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.number, "ZX000125");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(IniFile(session_.settingsPath).ReadString(G("示例市人民政府"), "tmbh", ""), "ZX000124");
  EXPECT_EQ(window.windowOpacity(), 1.0);
  EXPECT_FALSE(window.isMinimized());
}

// The clerk corrects texts in the barcode window: the symbol printed, the
// request the register keeps and the symbol of a document remade from it
// all carry the corrected record, never the texts the window opened with.
TEST_F(BarcodeRunFromMainWindow, TextsCorrectedInTheBarcodeWindowAreThoseStoredAndPrintedAgain) {
  const std::unique_ptr<TForm2> started = FilledWindow("关于示例工作的通知");
  TForm2& window = *started;

  std::optional<BarcodeRecord> confirmedInWindow;
  {
    ModalAnswers answers([&](QDialog* dialog) {
      auto* form = qobject_cast<TForm2d*>(dialog);
      if (!form) return dialog->reject();
      form->Memo1->setPlainText(QString::fromUtf8("关于示例工作的补充通知"));
      form->ComboBox2->setCurrentIndex(form->ComboBox2->findText(QString::fromUtf8("加急")));
      form->BitBtn3->click();
      confirmedInWindow = form->Record();
    });
    window.Button5->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_TRUE(confirmedInWindow.has_value());
  EXPECT_EQ(confirmedInWindow->number, "ZX000124");
  ASSERT_EQ(shown.size(), 1u);

  // The printed symbol holds the corrected texts.
  const std::optional<std::string> printed = ReadColophon(shown[0]).decoded;
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(*printed, BarcodePayload(*confirmedInWindow));
  EXPECT_NE(printed->find(G("关于示例工作的补充通知")), std::string::npos);
  EXPECT_NE(printed->find(G("加急")), std::string::npos);

  // The register's entry keeps the same record in its request.
  const std::vector<reg::Entry> entries =
      reg::OpenRegister(reg::ConfiguredLocation(session_.settingsPath))->List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "关于示例工作的通知");
  EXPECT_EQ(entries[0].barcodeNumber, std::optional<std::string>("ZX000124"));
  BarcodeRecord stored;
  ParseRequestFile(entries[0].requestJson, "登记号 1", gen::LocalToday()).ApplyBarcodeRecord(stored);
  EXPECT_EQ(stored.title, G("关于示例工作的补充通知"));
  EXPECT_EQ(stored.urgency, G("加急"));
  EXPECT_EQ(BarcodePayload(stored), *printed);

  // "重新生成" prints the same symbol as the first document.
  {
    ModalAnswers answers;
    ASSERT_TRUE(RemakeDocumentFromWindow(session_, entries[0].requestJson, "登记号 1", &window));
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(ReadColophon(shown[1]).decoded, printed);
}

// After a run the status line says what was done and where: the document's
// path, and when the barcode went into its colophon, that and the number
// the symbol carries, ahead of the path (which may be too long to show
// whole). The PDF export reports the same; a run without the barcode claims
// none.
TEST_F(BarcodeRunFromMainWindow, StatusLineSaysTheBarcodeWentIntoTheColophonWithItsNumber) {
  const std::unique_ptr<TForm2> started = FilledWindow("关于示例工作的通知");
  TForm2& window = *started;
  const QString pdf = home_.path() + "/导出的公文.pdf";
  // The barcode window is confirmed as it comes, the PDF's file asked for is `pdf`.
  const auto confirmEach = [&](QDialog* dialog) {
    if (auto* form = qobject_cast<TForm2d*>(dialog)) return form->BitBtn3->click();
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
      files->selectFile(pdf);
      return static_cast<QDialog*>(files)->accept();
    }
    dialog->reject();
  };

  {
    ModalAnswers answers(confirmEach);
    window.Button5->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_EQ(shown.size(), 1u);
  const QString document = QString::fromStdString(shown[0]);
  EXPECT_EQ(window.statusLabel->text(), "已生成（版记已加二维条码，条码编号 ZX000124）：" + document);
  EXPECT_EQ(window.statusLabel->toolTip(), document);

  window.showNormal();
  {
    ModalAnswers answers(confirmEach);
    window.ButtonPdf->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_EQ(window.statusLabel->text(), "已生成（版记已加二维条码，条码编号 ZX000125）：" + pdf);
  EXPECT_EQ(window.statusLabel->toolTip(), pdf);

  window.CheckBox1->setChecked(false);
  {
    ModalAnswers answers(confirmEach);
    window.Button5->click();
    EXPECT_EQ(answers.dialogs, 0);
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(window.statusLabel->text(), "已生成：" + QString::fromStdString(shown[1]));
}

// Answers a run's windows as a clerk taking each question's default answer:
// message boxes are kept and answered with their default button; the
// barcode window is confirmed with "下一步 >>", and closed when it stays open.
class DefaultAnswers {
 public:
  DefaultAnswers() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == last_) return;
      last_ = modal;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes << box->text();
        if (QAbstractButton* answer = box->defaultButton()) answer->click();
        if (box->isVisible()) box->reject();
      } else if (auto* form = qobject_cast<TForm2d*>(modal)) {
        // Seen again, it stayed open after "下一步 >>".
        if (form == confirming_) return form->reject();
        confirming_ = form;
        ++barcodeWindows;
        // Pressed from the event loop, so that a question it asks is answered too.
        QTimer::singleShot(0, form->BitBtn3, &QAbstractButton::click);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    timer_.start();
  }
  QStringList boxes;
  int barcodeWindows = 0;

 private:
  QTimer timer_;
  QPointer<QWidget> last_;
  QPointer<TForm2d> confirming_;
};

// A title with a character outside GBK is asked about once in a run: in the
// warnings before the run, and not again when the barcode window, holding
// the same texts, is confirmed. The symbol then carries the character.
TEST_F(BarcodeRunFromMainWindow, CharactersOutsideGbkInTheTitleAreAskedAboutOnce) {
  const std::unique_ptr<TForm2> started = FilledWindow("关于𠀀字的通知");
  TForm2& window = *started;

  DefaultAnswers answers;
  window.Button5->click();
  ASSERT_EQ(answers.boxes.size(), 1) << answers.boxes.join("|").toStdString();
  EXPECT_TRUE(answers.boxes[0].contains(QString::fromUtf8("GBK字符集以外的字符")));
  EXPECT_TRUE(answers.boxes[0].contains(QString::fromUtf8("文件标题：“𠀀”")));
  EXPECT_EQ(answers.barcodeWindows, 1);
  ASSERT_EQ(shown.size(), 1u);
  const std::optional<std::string> payload = ReadColophon(shown[0]).decoded;
  ASSERT_TRUE(payload.has_value());
  EXPECT_NE(payload->find("\x95\x32\x82\x36"), std::string::npos);  // U+20000 in GB 18030
}

}  // namespace
