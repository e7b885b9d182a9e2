// Test entry: one QApplication for the whole run (offscreen unless a
// display is asked for), so that widget tests and clipboard tests work.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/translations.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The office the tests share stops soon after the last test that used it.
  if (qEnvironmentVariableIsEmpty("VELLUMARK_CONVERTER_IDLE_S")) qputenv("VELLUMARK_CONVERTER_IDLE_S", "60");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumark");
  // The windows under test speak Chinese, as the program's do.
  InstallChineseQtTranslations(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
