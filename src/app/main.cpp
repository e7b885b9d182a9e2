// The program entry: the application titled "Vellumark" and its main
// window, which sets up the data folder while it is created.
#include <QApplication>

#include "app/mainwindow.h"
#include "session/session.h"
#include "widgets/errorbox.h"
#include "platform/translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallChineseQtTranslations(app);
  QApplication::setApplicationName(kApplicationTitle);
  QApplication::setApplicationDisplayName(kApplicationTitle);
  QApplication::setWindowIcon(QIcon(":/icons/vellumark.svg"));
  Session session;
  TForm2 window(session);
  window.show();
  return app.exec();
}
