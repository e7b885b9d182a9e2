// The main window's page preview, with the real LibreOffice: the form's
// document shown from the start with its red mark, followed after a field
// changes, and made by a dry run that leaves every file of the data folder
// as it was.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPdfView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextEdit>
#include <map>

#include "app/mainwindow.h"
#include "app/previewpane.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "register/registerlocation.h"
#include "support/widgettesting.h"
#include "wordprocessor/officeconverter.h"

namespace {

class Preview : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    const std::string name = cp936::FromUtf8("示例市人民政府");
    Put("kvx.ini", "[kvx]\r\nfwjg=" + name + "\r\n[" + name + "]\r\nhtzt=" + cp936::FromUtf8("黑体") + "\r\n");
    actions_.livePreview = true;
  }

  // Every file of the data folder with its bytes.
  std::map<QString, std::string> DataFiles() const {
    std::map<QString, std::string> files;
    for (QDirIterator it(QString::fromStdString(Kvx()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
      const QString path = it.next();
      // The form's own draft follows the typing; the preview is not its writer.
      if (path.endsWith("/draft.json")) continue;
      files[path] = ReadFileBytes(path.toStdString()).value_or("(unreadable)");
    }
    return files;
  }

  // Waits until the preview has shown `count` updates.
  static void WaitForUpdates(const PreviewPane* pane, int count) {
    QElapsedTimer waited;
    waited.start();
    while (pane->UpdatesShown() < count && waited.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GE(pane->UpdatesShown(), count) << pane->StatusText().toStdString();
  }

  // Pixels of the shown pages in the mark's red.
  static int RedPixels(QPdfView* view) {
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
      }
    }
    return red;
  }

  TForm2Actions actions_;
};

TEST_F(Preview, ShowsTheFormsDocumentWithItsRedMarkAndFollowsAChangedField) {
  ModalAnswers quiet;
  TForm2 window(session_, actions_, [] { return QDate(2026, 12, 28); });
  ASSERT_NE(window.Preview, nullptr);
  window.show();
  // As wide as a 1366-pixel screen gives it (the test's screen is smaller).
  window.resize(1366, 740);
  WaitForUpdates(window.Preview, 1);
  const int pages = window.Preview->PageCount();
  ASSERT_GE(pages, 1) << window.Preview->StatusText().toStdString();
  EXPECT_EQ(window.Preview->StatusText(), QString("共 %1 页").arg(pages));
  // The view draws its pages on a thread of its own: wait for them.
  int red = 0;
  QElapsedTimer drawn;
  drawn.start();
  while ((red = RedPixels(window.Preview->View())) <= 500 && drawn.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_GT(red, 500) << "no red mark on the shown page";

  // A long body: the preview follows with the pages it now needs.
  QString body;
  for (int i = 0; i < 120; ++i) body += "　　这是正文的一段文字，用来把公文排到第二页以后。\n";
  window.Memo2->setPlainText(body);
  WaitForUpdates(window.Preview, 2);
  EXPECT_GT(window.Preview->PageCount(), pages) << window.Preview->StatusText().toStdString();
  EXPECT_EQ(window.Preview->StatusText(), QString("共 %1 页").arg(window.Preview->PageCount()));
}

TEST_F(Preview, APreviewRunTakesNoNumberAndWritesNothing) {
  ModalAnswers quiet;
  TForm2 window(session_, actions_, [] { return QDate(2026, 12, 28); });
  // A register already in use, and the barcode switched on: a real run would
  // take the next serial and barcode numbers.
  reg::OpenRegister(reg::ConfiguredLocation(session_.settingsPath));
  ASSERT_TRUE(QFile::exists(QString::fromStdString(KvxFile("register.db"))));
  window.CheckBox1->setChecked(true);
  window.ComboBox1->setEditText("示政");
  window.Edit4->setText("auto");
  window.Edit7->setText("关于预览的通知");
  const auto before = DataFiles();

  window.show();
  WaitForUpdates(window.Preview, 1);
  EXPECT_GE(window.Preview->PageCount(), 1) << window.Preview->StatusText().toStdString();
  EXPECT_EQ(DataFiles(), before);
  EXPECT_EQ(ReadFileBytes(session_.settingsPath), before.at(QString::fromStdString(session_.settingsPath)));
}

// An update keeps the place the clerk scrolled to; one that cannot be made
// leaves the last pages and says why in one line.
TEST_F(Preview, AnUpdateKeepsTheScrolledPlaceAndAFailedOneSaysWhyInOneLine) {
  ModalAnswers quiet;
  TForm2 window(session_, actions_, [] { return QDate(2026, 12, 28); });
  QString body;
  for (int i = 0; i < 120; ++i) body += "　　这是正文的一段文字，用来把公文排到第二页以后。\n";
  window.Memo2->setPlainText(body);
  window.show();
  window.resize(1366, 740);
  WaitForUpdates(window.Preview, 1);
  ASSERT_GE(window.Preview->PageCount(), 3) << window.Preview->StatusText().toStdString();
  QScrollBar* scroll = window.Preview->View()->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  scroll->setValue(scroll->maximum() / 2);
  const int place = scroll->value();
  ASSERT_GT(place, 0);

  window.Edit7->setText("关于调整示例工作的通知");
  WaitForUpdates(window.Preview, 2);
  QApplication::processEvents();
  EXPECT_EQ(scroll->value(), place);
  EXPECT_EQ(window.Preview->StatusText(), QString("共 %1 页").arg(window.Preview->PageCount()));

  // The template document spoiled: the next run fails.
  const int pages = window.Preview->PageCount();
  Put("free.kvx", "this is no template");
  window.Edit7->setText("关于再次调整示例工作的通知");
  WaitForUpdates(window.Preview, 3);
  const QString status = window.Preview->StatusText();
  EXPECT_TRUE(status.startsWith("预览未更新：")) << status.toStdString();
  EXPECT_GT(status.size(), QString("预览未更新：").size()) << "no reason given";
  EXPECT_FALSE(status.contains('\n')) << status.toStdString();
  EXPECT_EQ(window.Preview->PageCount(), pages) << "the last pages are gone";
}

TEST_F(Preview, HiddenIsRememberedAndTheWindowFitsA1366By768Screen) {
  ModalAnswers quiet;
  {
    TForm2 window(session_, actions_, [] { return QDate(2026, 12, 28); });
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.Preview->isVisible());
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    window.ButtonPreview->click();
    EXPECT_FALSE(window.Preview->isVisible());
    EXPECT_EQ(window.ButtonPreview->text(), "显示预览");
  }
  TForm2 again(session_, actions_, [] { return QDate(2026, 12, 28); });
  again.show();
  QApplication::processEvents();
  EXPECT_FALSE(again.Preview->isVisible());
  EXPECT_EQ(again.ButtonPreview->text(), "显示预览");
  EXPECT_EQ(again.Preview->UpdatesShown(), 0);
}

}  // namespace
