/*
 * Tests LocalHelpPage, which copies a help page the program carries into
 * $XDG_CACHE_HOME/vellumark/help and returns that path. A stale copy is overwritten with the
 * carried page, and an unknown page gives an empty string. XDG_CACHE_HOME points at a temporary
 * folder during the test and is restored at the end.
 */
#include "widgets/helppages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(HelpPages, InstallFontsPageIsCarriedAndCopiedForTheBrowser) {
  QTemporaryDir cache;
  // isNull tells an unset variable from an empty one, so the restore at the end brings back either
  // state.
  QByteArray old = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());

  QString file = LocalHelpPage("/help/installfonts.html");
  EXPECT_EQ(file, cache.path() + "/vellumark/help/installfonts.html");
  QFile page(file);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains(QString::fromUtf8("安装公文常用字体")));
  page.close();

  // A stale copy is replaced; a page the program lacks gives nothing.
  ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
  page.write("old");
  page.close();
  EXPECT_EQ(LocalHelpPage("/help/installfonts.html"), file);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(page.readAll()), html);
  EXPECT_EQ(LocalHelpPage("/help/nosuchpage.html"), "");

  if (old.isNull()) qunsetenv("XDG_CACHE_HOME"); else qputenv("XDG_CACHE_HOME", old);
}

}  // namespace
