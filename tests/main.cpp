// Test entry: one QApplication for the whole run (offscreen unless a
// display is asked for), so that widget tests and clipboard tests work.
#include <gtest/gtest.h>

#include <QApplication>

#include <string_view>

#include "platform/translations.h"
#include "wordprocessor/officeconverter.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The office the tests share stops soon after the last test that used it.
  if (qEnvironmentVariableIsEmpty("VELLUMARK_CONVERTER_IDLE_S")) qputenv("VELLUMARK_CONVERTER_IDLE_S", "60");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumark");
  // The windows under test speak Chinese, as the program's do.
  InstallChineseQtTranslations(app);
  // ctest's last step (CMakeLists.txt): the office that the tests shared is
  // stopped, not left running after them.
  if (argc == 2 && std::string_view(argv[1]) == "--stop-shared-office") {
    wp::StopOffice();
    return wp::OfficeRunning() ? 1 : 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
