// Windows lie inside the screen's available area after every change of their
// size, and what does not fit scrolls. The checks run on the test screen and
// once more in a child process on a 1366×900 screen at scale 2, where the
// desktop offers 683×450 pixels.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/mainwindow.h"
#include "check/checkwindow.h"
#include "lists/attachmentwindow.h"
#include "support/widgettesting.h"

namespace {

QString Describe(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window's frame lies inside the available area of its screen.
void ExpectInsideScreen(QWidget* window) {
  QApplication::processEvents();
  const QRect area = window->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(window->frameGeometry()))
      << window->objectName().toStdString() << " at " << Describe(window->frameGeometry()).toStdString()
      << " on " << Describe(area).toStdString();
}

// The control can be scrolled into view and is then wholly seen.
void ExpectReachable(QScrollArea* box, QWidget* control) {
  // Scrolled as far as the control's bottom and right edges need.
  QApplication::processEvents();
  const QPoint corner = control->mapTo(box->widget(), QPoint(control->width(), control->height()));
  box->verticalScrollBar()->setValue(corner.y() - box->viewport()->height());
  box->horizontalScrollBar()->setValue(corner.x() - box->viewport()->width());
  QApplication::processEvents();
  const QRect seen(control->mapTo(box->viewport(), QPoint(0, 0)), control->size());
  EXPECT_TRUE(box->viewport()->rect().contains(seen))
      << "panel " << Describe(box->widget()->geometry()).toStdString() << " vmax " << box->verticalScrollBar()->maximum()
      << " " << control->objectName().toStdString() << " at " << Describe(seen).toStdString() << " in a viewport of "
      << Describe(box->viewport()->rect()).toStdString();
}

// The control lies wholly inside its window's client area (no scrolling).
void ExpectInWindow(QWidget* control) {
  const QRect inWindow(control->mapTo(control->window(), QPoint(0, 0)), control->size());
  EXPECT_TRUE(control->window()->rect().contains(inWindow)) << control->objectName().toStdString();
}

class ScreenFitTest : public TempDataHome {};

}  // namespace

TEST_F(ScreenFitTest, MainWindowAndExpandedAttachmentWindowStayInsideTheScreen) {
  const QByteArray expected = qgetenv("VELLUMARK_EXPECT_SCREEN");
  if (!expected.isEmpty()) {
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(QString("%1x%2").arg(area.width()).arg(area.height()).toStdString(), expected.toStdString());
  }
  PutTemplate();
  ModalAnswers quiet;
  TForm2 main(session_, TForm2Actions{}, [] { return QDate(2026, 12, 28); });
  main.show();
  ExpectInsideScreen(&main);
  // The fields scroll; the actions stay in the window.
  ExpectReachable(main.ScrollBox1, main.Edit5);
  for (QWidget* action : std::initializer_list<QWidget*>{main.Button5, main.ButtonPdf, main.newDocumentButton, main.Button11})
    ExpectInWindow(action);

  TFormCheck check(&main);
  check.show();
  ExpectInsideScreen(&check);
  check.close();

  TForm5 attachments(&main);
  attachments.show();
  ExpectInsideScreen(&attachments);
  attachments.SpeedButton1->click();
  ExpectInsideScreen(&attachments);
  for (QWidget* bar : {static_cast<QWidget*>(attachments.SpeedButton1), static_cast<QWidget*>(attachments.Button11),
                       static_cast<QWidget*>(attachments.Button12)})
    ExpectInWindow(bar);
  ExpectReachable(attachments.ScrollBox1, attachments.names[9]);
  ExpectReachable(attachments.ScrollBox1, attachments.browse[9]);

  // Collapsed, moved to the bottom of the screen and expanded again: the
  // window moves up rather than leaving its slots below the screen.
  attachments.SpeedButton1->click();
  const QRect area = attachments.screen()->availableGeometry();
  attachments.move(area.left(), area.bottom() - attachments.frameGeometry().height());
  QApplication::processEvents();
  attachments.SpeedButton1->click();
  ExpectInsideScreen(&attachments);
  EXPECT_EQ(attachments.SpeedButton1->text(), "↑收回↑");
}

TEST(ScreenFit, ScaleTwoOnA1366By900Screen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.filePath("screen.json");
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1366, "height": 900,
                 "logicalDpi": 96, "logicalBaseDpi": 96}]})");
  file.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  env.insert("QT_SCALE_FACTOR", "2");
  env.insert("VELLUMARK_EXPECT_SCREEN", "683x450");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ScreenFitTest.MainWindowAndExpandedAttachmentWindowStayInsideTheScreen"});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
