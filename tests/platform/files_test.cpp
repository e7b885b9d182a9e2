// Reading the files a step takes in: regular files only, never blocking on
// a FIFO, never more than the step's limit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace {

std::string Error(const std::string& path, size_t limit) {
  try {
    ReadInputFile(path, limit, "Too long: " + path);
  } catch (const VmError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(InputFiles, OnlyRegularFilesUpToTheLimit) {
  QTemporaryDir dir;
  auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
  ASSERT_EQ(ReplaceFileAtomically(path("ten"), "0123456789"), 0);
  ASSERT_EQ(::symlink("/dev/zero", path("zero.txt").c_str()), 0);
  ASSERT_EQ(::symlink(path("ten").c_str(), path("link-to-ten").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(path("folder.doc").c_str(), 0700), 0);

  EXPECT_EQ(ReadInputFile(path("ten"), 10, ""), "0123456789");
  EXPECT_EQ(ReadInputFile(path("link-to-ten"), 10, ""), "0123456789");
  const std::string notOrdinary = "It is not an ordinary file (a device, a pipe or a socket).";
  struct Case {
    std::string path;
    size_t limit;
    std::string reason;
  };
  const Case cases[] = {

      {path("zero.txt"), 1 << 20, notOrdinary},
      {"/dev/zero", 1 << 20, notOrdinary},
      {path("fifo.txt"), 1 << 20, notOrdinary},  // returns at once: nobody writes to it
      {path("folder.doc"), 1 << 20, "Is a directory"},
      {path("missing.txt"), 1 << 20, "No such file or directory"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Error(c.path, c.limit), "Cannot open file \"" + c.path + "\". " + c.reason) << c.path;
  EXPECT_EQ(Error(path("ten"), 9), "Too long: " + path("ten"));

  // The lenient reader refuses the same files instead of hanging or reading forever.
  for (const char* special : {"zero.txt", "fifo.txt"}) {
    int error = 0;
    EXPECT_FALSE(ReadFileBytes(path(special), &error)) << special;
    EXPECT_EQ(error, EINVAL) << special;
  }
}

// A file in /proc says it has no size; the limit still holds.
TEST(InputFiles, LimitHoldsWhenTheSizeIsNotKnown) {
  const std::string error = Error("/proc/self/maps", 16);
  EXPECT_EQ(error, "Too long: /proc/self/maps");
}
