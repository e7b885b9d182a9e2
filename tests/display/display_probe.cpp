// A helper program for the test on a real X display (Xvfb): it runs the
// barcode confirmation with a main window, or reads the system clipboard's
// picture, on the display named by $DISPLAY.
//
//   vellumark_display_probe confirm <settings file>
//     shows a main window and the barcode window over it; while the barcode
//     window is open it prints the main window's opacity as the X server
//     holds it, then presses "下一步 >>", prints the opacity again and keeps
//     serving the clipboard (the symbol) until it is ended.
//   vellumark_display_probe read <png file>
//     waits for a picture on the system clipboard and writes it as PNG.
#include <xcb/xcb.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "barcode/barcodewindow.h"
#include "generation/composition.h"
#include "platform/codepage.h"
#include "session/session.h"

namespace {

// The window's _NET_WM_WINDOW_OPACITY as the X server holds it (0 to
// 0xffffffff), or nothing when the window carries no such property.
std::optional<uint32_t> ServerOpacity(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const char name[] = "_NET_WM_WINDOW_OPACITY";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
  if (!atom) return std::nullopt;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1),
      nullptr);
  free(atom);
  std::optional<uint32_t> value;
  if (reply && xcb_get_property_value_length(reply) == 4)
    value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
  free(reply);
  return value;
}

void Print(const char* key, std::optional<uint32_t> value) {
  if (value) std::printf("%s=%u\n", key, *value);
  else std::printf("%s=none\n", key);
  std::fflush(stdout);
}

int Confirm(QApplication& app, const char* settingsPath) {
  Session session;
  session.settingsPath = settingsPath;
  QWidget main;
  main.setWindowTitle("Vellumark");
  main.resize(400, 300);
  main.show();
  QApplication::processEvents();
  qApp->sync();

  BarcodePrefill prefill;
  prefill.number = "ZX00001000";
  prefill.issuer = cp936::FromUtf8("某市人民政府");
  prefill.documentNumber = cp936::FromUtf8("某政发〔2026〕7号");
  prefill.title = cp936::FromUtf8("关于做好冬季安全生产工作的通知");
  prefill.secrecy = cp936::FromUtf8("无");
  prefill.urgency = cp936::FromUtf8("无");
  prefill.date = "20261228";
  prefill.printingAuthority = cp936::FromUtf8("某市人民政府办公室");
  prefill.today = "20261228";

  // Once the barcode window is up: the opacity, then "下一步 >>".
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* form = qobject_cast<TForm2d*>(QApplication::activeModalWidget());
    if (!form || !form->isVisible()) return;
    poll.stop();
    qApp->sync();
    Print("opacity-while-open", ServerOpacity(&main));
    form->BitBtn3->click();
  });
  poll.start();
  const bool confirmed = ConfirmBarcodeInWindow(session, &main, prefill).has_value();
  QApplication::processEvents();
  qApp->sync();
  Print("opacity-after", ServerOpacity(&main));
  std::printf("confirmed=%d\n", confirmed ? 1 : 0);
  std::printf("clipboard-set\n");
  std::fflush(stdout);
  // Serves the clipboard until it is ended (at most a minute).
  QTimer::singleShot(60000, &app, &QApplication::quit);
  return app.exec();
}

int Read(const char* pngPath) {
  QElapsedTimer waited;
  waited.start();
  QImage image;
  while (image.isNull() && waited.elapsed() < 20000) {
    QApplication::processEvents();
    image = QGuiApplication::clipboard()->image();
    if (image.isNull()) QThread::msleep(100);
  }
  if (image.isNull()) {
    std::fprintf(stderr, "no picture on the clipboard\n");
    return 1;
  }
  return image.save(pngPath, "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumark");
  QApplication::setApplicationDisplayName("Vellumark");
  if (argc == 3 && std::string(argv[1]) == "confirm") return Confirm(app, argv[2]);
  if (argc == 3 && std::string(argv[1]) == "read") return Read(argv[2]);
  std::fprintf(stderr, "usage: vellumark_display_probe confirm <settings> | read <png>\n");
  return 2;
}
