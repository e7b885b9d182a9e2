// Every window lays out its captions and items in full, at whatever scale
// the desktop runs. With VELLUMARK_SCREENSHOTS set to a folder, each window
// is also saved there as a picture for a look by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QTextDocument>
#include <algorithm>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "app/mainwindow.h"
#include "barcode/barcodewindow.h"
#include "lists/attachmentwindow.h"
#include "lists/listeditorwindow.h"
#include "lists/recipientchooserwindow.h"
#include "platform/desktopopen.h"
#include "register/registerlocation.h"
#include "register/registersettingswindow.h"
#include "register/registerwindow.h"
#include "settings/settingswindow.h"
#include "support/widgettesting.h"

namespace {

// The visible texts of the window that do not fit in their controls.
// Windows placed to the pixel (`fixedPlaces`) keep their designed heights,
// which may be below the style's own minimum; their texts must still fit.
QStringList CutTexts(QWidget* window, bool fixedPlaces = false) {
  QStringList cut;
  auto check = [&](QWidget* w, const QString& text, int room) {
    int need = w->fontMetrics().horizontalAdvance(text);
    if (need > room) cut << QString("%1 \"%2\" needs %3, has %4").arg(w->objectName(), text).arg(need).arg(room);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
      // A wrapped label needs the height of all its lines.
      if (label->heightForWidth(label->width()) > label->height())
        cut << QString("%1 \"%2\" needs %3 high, has %4")
                   .arg(w->objectName(), label->text())
                   .arg(label->heightForWidth(label->width()))
                   .arg(label->height());
    } else if (label) check(w, label->text(), label->contentsRect().width());
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) check(w, button->text(), button->width() - 4);
    else if (auto* group = qobject_cast<QGroupBox*>(w)) check(w, group->title(), group->width() - 8);
    else if (auto* box = qobject_cast<QComboBox*>(w)) {
      // The arrow takes about one line's height. The shown text must fit the
      // box; the items must fit the list, which may open wider.
      int room = box->lineEdit() ? box->lineEdit()->width() - 4 : box->width() - box->height();
      check(w, box->currentText(), room);
      int listRoom = std::max(room, box->view()->minimumWidth() - 24);
      for (int i = 0; i < box->count(); ++i) check(w, box->itemText(i), listRoom);
    }
    // A text box of several lines shows at least two whole lines.
    if (auto* memo = qobject_cast<QAbstractScrollArea*>(w);
        memo && (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))) {
      const QTextDocument* document = qobject_cast<QPlainTextEdit*>(w) ? qobject_cast<QPlainTextEdit*>(w)->document()
                                                                        : qobject_cast<QTextEdit*>(w)->document();
      int room = memo->viewport()->height() - 2 * static_cast<int>(document->documentMargin());
      if (room < 2 * w->fontMetrics().lineSpacing())
        cut << QString("%1 shows less than two whole lines (%2 high)").arg(w->objectName()).arg(room);
    }
    // A label keeps a gap to the field that follows it on its row.
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      const QRect place = label->geometry();
      const int textRight = place.left() + label->contentsRect().left() +
                            label->fontMetrics().horizontalAdvance(label->text());
      for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == label || !other->isVisible() || qobject_cast<QLabel*>(other) ||
            qobject_cast<QGroupBox*>(other))
          continue;
        const QRect field = other->geometry();
        const bool sameRow = field.top() <= place.center().y() && field.bottom() >= place.center().y();
        if (sameRow && field.left() > place.left() && field.left() < textRight + 2)
          cut << QString("\"%1\" touches %2").arg(label->text(), other->objectName());
      }
    }
    // A combo box's or a spin box's own line edit is sized by the box.
    bool field = (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                  !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) ||
                 qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractButton*>(w);
    if (field && !fixedPlaces && w->height() < w->minimumSizeHint().height())
      cut << QString("%1 is squeezed to %2 high").arg(w->objectName()).arg(w->height());
  }
  return cut;
}

void Save(QWidget* window, const char* name) {
  QByteArray folder = qgetenv("VELLUMARK_SCREENSHOTS");
  if (folder.isEmpty()) return;
  window->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

class LayoutTest : public TempDataHome {};

}  // namespace

TEST_F(LayoutTest, EveryWindowShowsItsTextsUncut) {
  PutTemplate();
  Put("kvx.ini.fs", "");
  ModalAnswers quiet;
  TForm2 main(session_, TForm2Actions{}, [] { return QDate(2026, 12, 28); });
  main.Edit7->setText("关于做好2027年元旦春节期间有关工作的通知");
  main.fj->setPlainText("工作方案\n分工表");
  main.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&main), QStringList());
  EXPECT_GE(main.Memo2->height(), main.Memo2->fontMetrics().lineSpacing() * 10);
  Save(&main, "TForm2");

  TForm5 attachments(&main);
  attachments.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&attachments), QStringList());
  Save(&attachments, "TForm5-collapsed");
  attachments.SpeedButton1Click();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&attachments), QStringList());
  Save(&attachments, "TForm5-expanded");

  TForm18 codes(session_, &main);
  codes.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&codes), QStringList());
  Save(&codes, "TForm18");

  TForm21 chooser(session_, &main);
  chooser.ListBox1->addItems({"省教育厅", "省财政厅", "省人力资源和社会保障厅"});
  chooser.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&chooser), QStringList());
  Save(&chooser, "TForm21");

  // The font prompts of a machine without the official fonts launch nothing.
  SetDesktopOpener([](const QString&) { return true; });
  TForm10 settings(session_, &main);
  SetDesktopOpener({});
  for (QComboBox* box : {settings.ComboBox1, settings.ComboBox4}) box->setEditText("方正小标宋简体");
  settings.ComboBox6->setEditText("方正仿宋_GBK");
  settings.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&settings, true).join('\n').toStdString(), "");
  Save(&settings, "TForm10");

  BarcodePrefill prefill;
  TForm2d barcode(session_, &main, prefill);
  barcode.Memo1->setPlainText("关于做好2027年元旦春节期间有关工作的通知，关于做好2027年元旦春节期间有关工作的通知");
  barcode.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&barcode, true).join('\n').toStdString(), "");
  Save(&barcode, "TForm2d");

  RegisterSettingsWindow registerSettings(&settings, KvxFile("kvx.ini"));
  registerSettings.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&registerSettings).join('\n').toStdString(), "");
  Save(&registerSettings, "RegisterSettingsWindow");

  reg::Location local;
  local.sqlitePath = KvxFile("register.db");
  auto documentRegister = reg::OpenRegister(local);
  for (const char* serial : {"auto", "auto", "12"}) {
    reg::Recording recording(*documentRegister);
    reg::Entry e;
    e.profile = "示例市人民政府办公室";
    e.agencyCode = "示政办";
    e.year = "2026";
    e.serial = recording.TakeSerial(e.agencyCode, e.year, serial);
    e.documentNumber = "示政办〔2026〕" + e.serial + "号";
    e.title = "关于做好2027年元旦春节期间有关工作的通知";
    e.secrecy = "秘密★1年";
    e.urgency = "特急";
    e.mainRecipients = "各县（市、区）人民政府，市政府各部门";
    e.copies = "20";
    e.outputPath = "/home/clerk/文档/关于做好2027年元旦春节期间有关工作的通知.docx";
    recording.RecordAndCommit(e);
  }
  RegisterWindow registerWindow(&main, std::move(documentRegister), {});
  registerWindow.show();
  QApplication::processEvents();
  EXPECT_EQ(CutTexts(&registerWindow).join('\n').toStdString(), "");
  Save(&registerWindow, "RegisterWindow");
}
