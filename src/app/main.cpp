#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Vellumark");
  QLabel label("Vellumark");
  label.setWindowTitle("Vellumark");
  label.show();
  return app.exec();
}
