/*
 * Tests IniFile, a reader and writer of INI files kept in code page 936 with CRLF line ends, and
 * checks a few profile key defaults. Most tests share the IniFileTest fixture, which holds a
 * kvx.ini in a fresh temporary folder. Tests that need another user, a file-size limit or a crash
 * run the operation in a forked child through RunInChild. That helper carries the child's text
 * back through a pipe, and the parent then checks the file on disk. Other tests fork several
 * writers against one file to show that updates made by concurrent processes are not lost.
 */
#include "settings/inifile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <QDir>
#include <QTemporaryDir>

#include "session/startup.h"
#include "generation/composition.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "settings/profile.h"

namespace {

using namespace std::string_literals;

// What a forked child did: the text it gave back and how it ended.
struct ChildOutcome {
  // pid is -1 when the pipe could not be made. exited is true only for a normal exit with status
  // 0. killedBy holds the signal that ended the child, or 0.
  pid_t pid = -1;
  bool exited = false;
  int killedBy = 0;
  std::string output;
};

// Runs `work` in a child process and returns the text it gives back.
ChildOutcome RunInChild(const std::function<std::string()>& work) {
  // When pipe fails, the default outcome comes back: pid -1, not exited, no output.
  int fds[2];
  if (::pipe(fds) != 0) return {};
  ChildOutcome outcome;
  outcome.pid = fork();
  // The child turns any std::exception from work into text, writes the text to the pipe and leaves
  // through _exit(0). This skips atexit handlers and static destructors in the forked copy of the
  // test process. A child killed by a signal writes nothing.
  if (outcome.pid == 0) {
    ::close(fds[0]);
    std::string text;
    try {
      text = work();
    } catch (const std::exception& e) {
      text = std::string("unexpected error: ") + e.what();
    }
    (void)!::write(fds[1], text.data(), text.size());
    _exit(0);
  }
  ::close(fds[1]);
  // The parent's read sees end of file only once every write end is closed, which is why the
  // parent closed its own copy first. It then collects the child's status with waitpid.
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(outcome.pid, &status, 0);
  outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.killedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

// In a child: becomes an ordinary user, for whom file permissions count
// (root reads and writes every file).
void DropPrivileges() {
  // An already unprivileged process has nothing to drop. setgid must come before setuid, because
  // after setuid the process could no longer change its group.
  if (::geteuid() != 0) return;
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) throw std::runtime_error("cannot become an ordinary user");
}

// In a child: no file may grow past `bytes`. The signal that the system
// then sends kills the process, or is ignored so that the write fails.
void LimitFileSize(rlim_t bytes, bool signalKills) {
  ::signal(SIGXFSZ, signalKills ? SIG_DFL : SIG_IGN);
  // Core dumps are turned off so that a child killed by SIGXFSZ leaves no core file behind.
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // The soft and hard limits are equal, so the child cannot raise its limit again.
  rlimit limit{bytes, bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
}

// The system's reason for an errno value, from the C library itself.
std::string Reason(int error) { return std::strerror(error); }

// The names in the folder of `path`, sorted.
std::vector<std::string> FilesBeside(const std::string& path) {
  std::vector<std::string> names;
  // The folder is everything before the last '/', so path must contain one. Hidden files and
  // folders are listed too, so leftover temporary and lock files show up in comparisons.
  QDir dir(QString::fromStdString(path.substr(0, path.rfind('/'))));
  for (const QString& name :
       dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name))
    names.push_back(name.toStdString());
  return names;
}

// Member order matters: dir_ must exist before path_ is taken from it, and path_ before ini_ is
// built on it.
class IniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::string path_ = dir_.filePath("kvx.ini").toStdString();
  IniFile ini_{path_};

  // WriteRaw puts bytes on disk without going through IniFile. Raw gives "<missing>" when the file
  // cannot be read, so a missing file fails comparisons visibly.
  void WriteRaw(std::string_view bytes) { ASSERT_EQ(ReplaceFileAtomically(path_, bytes), 0); }
  std::string Raw() { return ReadFileBytes(path_).value_or("<missing>"); }
};

// A missing file, section or key gives the default, but a present key with an empty value gives
// "". Blanks around a value are dropped, so "  12 " reads as "12".
TEST_F(IniFileTest, MissingFileSectionOrKeyGivesDefaultButEmptyValueIsEmpty) {
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", "dflt"), "dflt");
  WriteRaw("[kvx]\r\nfwjg=\r\n[p]\r\ntop=  12 \r\n");
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", "dflt"), "");
  EXPECT_EQ(ini_.ReadString("p", "top", "37"), "12");
  EXPECT_EQ(ini_.ReadString("p", "foot", "35"), "35");
  EXPECT_EQ(ini_.ReadString("q", "top", "37"), "37");
}

// Lookup ignores ASCII case and stops at the first match, so the second FWJG line and the later
// [kvx] are never seen. ReadSections lists the duplicate once, in its first spelling. A write
// replaces that first line using the caller's key spelling, while the header keeps its own
// spelling.
TEST_F(IniFileTest, NamesMatchWithoutAsciiCaseAndFirstOccurrenceWins) {
  WriteRaw("[KVX]\r\nFWJG=first\r\nfwjg=second\r\n[kvx]\r\nfwjg=third\r\n");
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", ""), "first");
  EXPECT_EQ(ini_.ReadSections(), std::vector<std::string>{"KVX"});
  ini_.WriteString("Kvx", "fWjg", "new");
  EXPECT_EQ(Raw(), "[KVX]\r\nfWjg=new\r\nfwjg=second\r\n[kvx]\r\nfwjg=third\r\n");
}

TEST_F(IniFileTest, LongValueIsCutTo2047Bytes) {
  ini_.WriteString("p", "name", std::string(3000, 'x'));
  // All 3000 bytes are passed in, but ReadString gives back at most 2047 of them.
  EXPECT_EQ(ini_.ReadString("p", "name", ""), std::string(2047, 'x'));
}

// ReadInteger accepts decimal, a minus sign and 0x/0X hex, and gives the default for text that is
// not a number or is empty. ReadBool treats any nonzero number as true, while "yes" is not a
// number and falls back to whichever default is passed. Writes store true as "1" and integers in
// decimal.
TEST_F(IniFileTest, IntegerAndBooleanForms) {
  WriteRaw("[p]\r\nhex=0x3\r\nHEX2=0X1f\r\nbad=abc\r\nneg=-4\r\nb2=2\r\nbyes=yes\r\nb0=0\r\nempty=\r\n");
  EXPECT_EQ(ini_.ReadInteger("p", "hex", 7), 3);
  EXPECT_EQ(ini_.ReadInteger("p", "hex2", 7), 31);
  EXPECT_EQ(ini_.ReadInteger("p", "bad", 7), 7);
  EXPECT_EQ(ini_.ReadInteger("p", "neg", 7), -4);
  EXPECT_EQ(ini_.ReadInteger("p", "empty", 7), 7);
  EXPECT_TRUE(ini_.ReadBool("p", "b2", false));
  EXPECT_FALSE(ini_.ReadBool("p", "byes", false));
  EXPECT_TRUE(ini_.ReadBool("p", "byes", true));
  EXPECT_FALSE(ini_.ReadBool("p", "b0", true));
  ini_.WriteBool("p", "w", true);
  ini_.WriteInteger("p", "i", -12);
  EXPECT_EQ(ini_.ReadString("p", "w", ""), "1");
  EXPECT_EQ(ini_.ReadString("p", "i", ""), "-12");
}

TEST_F(IniFileTest, WritesReplaceInPlaceAppendKeysToSectionAndSectionsToFile) {
  WriteRaw("; comment\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
  ini_.WriteString("a", "x", "9");
  ini_.WriteString("a", "z", "3");
  ini_.WriteString("c", "k", "v");
  // An existing key is replaced in place. A new key goes right after its section's last key,
  // before the blank line, and a new section is appended at the end. The comment line is kept.
  EXPECT_EQ(Raw(), "; comment\r\n[a]\r\nx=9\r\nz=3\r\n\r\n[b]\r\ny=2\r\n[c]\r\nk=v\r\n");
  ini_.DeleteKey("b", "y");
  ini_.DeleteKey("b", "missing");
  ini_.EraseSection("a");
  // Deleting y leaves [b] as an empty header, and deleting a missing key changes nothing.
  // EraseSection removes [a] with its keys and the blank line that followed, up to the next
  // header.
  EXPECT_EQ(Raw(), "; comment\r\n[b]\r\n[c]\r\nk=v\r\n");
  EXPECT_EQ(ini_.ReadSections(), (std::vector<std::string>{"b", "c"}));
}

// Text is stored exactly as passed, in code page 936 with CRLF. A file saved as UTF-8 with LF
// still reads, with names matched and values returned in code page 936. The next write rewrites
// the whole file in code page 936 with CRLF.
TEST_F(IniFileTest, FileIsCodePage936WithCrLfAndUtf8EditsAreRead) {
  const std::string authority = cp936::FromUtf8("某某市人民政府");
  ini_.WriteString(authority, "name", cp936::FromUtf8("印发"));
  EXPECT_EQ(Raw(), "[" + authority + "]\r\nname=" + cp936::FromUtf8("印发") + "\r\n");

  // A user edited the file in a UTF-8 editor that saves LF line ends.
  WriteRaw("[某某市人民政府]\nname=办公室\n[kvx]\nfwjg=某某市人民政府\n");
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", ""), authority);
  EXPECT_EQ(ini_.ReadString(authority, "name", ""), cp936::FromUtf8("办公室"));
  ini_.WriteString("kvx", "fwjg", authority);  // written back as code page 936
  EXPECT_EQ(Raw(), "[" + authority + "]\r\nname=" + cp936::FromUtf8("办公室") + "\r\n[kvx]\r\nfwjg=" +
                       authority + "\r\n");
}

TEST_F(IniFileTest, NamesThatWouldBreakTheFileAreRefused) {
  // ']' or a line break in a section name, or '=', '[' or a line break in a key, throws VmError
  // before anything is written. A value holding line breaks is accepted, but it cannot add a
  // section: only "s" exists afterwards, and kvx/fwjg stays unseen.
  for (std::string section : {"a]b", "a\r\nb", "x\n"}) {
    EXPECT_THROW(ini_.WriteString(section, "k", "v"), VmError) << section;
  }
  for (std::string key : {"a=b", "k\r\n[kvx]", "[x"}) {
    EXPECT_THROW(ini_.WriteString("s", key, "v"), VmError) << key;
  }
  ini_.WriteString("s", "k", "line1\r\n[kvx]\r\nfwjg=evil");
  EXPECT_EQ(ini_.ReadSections(), std::vector<std::string>{"s"});
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", "none"), "none");
}

TEST_F(IniFileTest, SectionListKeepsTo16384ByteBuffer) {
  std::string text;
  // Each name takes 12 bytes plus a NUL, 13 in all. 1260 whole names use 16380 bytes, and the 3
  // bytes left hold "se" and its NUL, for 16383 in total.
  for (int i = 0; i < 2000; ++i) text += "[section" + std::to_string(10000 + i) + "]\r\n";  // 12 bytes + NUL each
  WriteRaw(text);
  auto names = ini_.ReadSections();
  size_t used = 0;
  for (const auto& n : names) used += n.size() + 1;
  EXPECT_EQ(used, 16383u);
  // 1,260 whole names, then 3 bytes left: the last name is cut to "se".
  ASSERT_EQ(names.size(), 1261u);
  EXPECT_EQ(names[1259], "section11259");
  EXPECT_EQ(names.back(), "se");
}

TEST_F(IniFileTest, FailedWriteStopsThereAndKeepsEarlierKeys) {
  ini_.WriteString("p", "a", "1");
  // The folder does not exist, so the write throws. The other IniFile's file keeps its key, and
  // DeleteKey on the broken path does not throw.
  IniFile broken(dir_.filePath("nowhere/kvx.ini").toStdString());
  EXPECT_THROW(broken.WriteString("p", "a", "1"), VmError);
  EXPECT_EQ(ini_.ReadString("p", "a", ""), "1");
  EXPECT_NO_THROW(broken.DeleteKey("p", "a"));
}

// Each case runs in a child so that dropped privileges and file-size limits never reach the test
// process. A message is "Unable to write to <path>. " plus the system's reason. For a missing
// folder, the reason is prefixed with that folder's path.
TEST_F(IniFileTest, WriteFailuresNameTheFileAndTheSystemsReason) {
  // The data folder's own file stays untouched whatever fails.
  ini_.WriteString("p", "a", "old");
  const std::string before = Raw();
  // The fixture folder is opened to everyone so that the child, after dropping privileges, can
  // still enter it and reach the locked folder.
  ASSERT_EQ(::chmod(dir_.path().toUtf8().constData(), 0777), 0);
  const std::string missing = dir_.filePath("nowhere").toStdString();
  const std::string locked = dir_.filePath("locked").toStdString();
  ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
  // chmod repeats the mode because mkdir's mode is reduced by the umask.
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

  struct Case {
    const char* what;
    std::string path;
    std::function<void()> setUp;  // in the child, before the write
    std::string message;
  };
  const Case cases[] = {
      {"missing folder", missing + "/kvx.ini", [] {},
       "Unable to write to " + missing + "/kvx.ini. " + missing + ": " + Reason(ENOENT)},
      {"folder without write permission", locked + "/kvx.ini", [] { DropPrivileges(); },
       "Unable to write to " + locked + "/kvx.ini. " + Reason(EACCES)},
      {"file size limit", path_, [] { LimitFileSize(1024, /*signalKills=*/false); },
       "Unable to write to " + path_ + ". " + Reason(EFBIG)},
  };
  for (const auto& c : cases) {
    ChildOutcome child = RunInChild([&] {
      c.setUp();
      try {
        // The 4000-byte value exceeds the 1024-byte limit. With SIGXFSZ ignored, the write fails
        // with EFBIG instead of killing the child.
        IniFile(c.path).WriteString("p", "a", std::string(4000, 'n'));
        return std::string("written");
      } catch (const VmError& e) {
        return std::string(e.what());
      }
    });
    EXPECT_TRUE(child.exited) << c.what;
    EXPECT_EQ(child.output, c.message) << c.what;
    // After every case the fixture's file is unchanged. The folder holds only kvx.ini,
    // kvx.ini.lock and locked, so a failed write leaves no temporary file behind.
    EXPECT_EQ(Raw(), before) << c.what;
    EXPECT_EQ(FilesBeside(path_), (std::vector<std::string>{"kvx.ini", "kvx.ini.lock", "locked"})) << c.what;
  }
}

// An existing path that cannot be read makes each of the three writes below fail with the read
// error, and the path keeps its content. The path is either mode 000 for an ordinary user or a
// folder. DeleteKey stays silent, and ReadString gives the default.
TEST_F(IniFileTest, ExistingFileThatCannotBeReadIsNeverReplaced) {
  ASSERT_EQ(::chmod(dir_.path().toUtf8().constData(), 0777), 0);
  struct Case {
    const char* what;
    std::function<void()> make;  // in this process
    bool unprivileged;           // root reads every file
    int error;
  };
  const Case cases[] = {
      {"mode 000", [&] { WriteRaw("[jg]\r\nA=3\r\n[kvx]\r\nfwjg=P\r\n"); ::chmod(path_.c_str(), 0); }, true, EACCES},
      {"a folder", [&] { ::mkdir(path_.c_str(), 0777); }, false, EISDIR},
  };
  for (const auto& c : cases) {
    // make runs in the parent, which may be root, so the file is written and locked before the
    // child drops privileges.
    c.make();
    const std::string before = ReadFileBytes(path_).value_or("<folder>");
    ChildOutcome child = RunInChild([&] {
      if (c.unprivileged) DropPrivileges();
      IniFile ini(path_);
      std::string seen;
      auto attempt = [&](const std::function<void()>& write) {
        try {
          write();
          seen += "written\n";
        } catch (const VmError& e) {
          seen += std::string(e.what()) + "\n";
        }
      };
      attempt([&] { ini.WriteString("jg", "B", "4"); });
      attempt([&] { ini.EraseSection("kvx"); });
      attempt([&] { ini.UpdateString("p", "tmbh", "", [](const std::string&) { return std::string("X1"); }); });
      ini.DeleteKey("jg", "A");                                 // never reports a failure
      seen += ini.ReadString("kvx", "fwjg", "default") + "\n";  // reads as empty
      return seen;
    });
    const std::string refusal = "Unable to write to " + path_ + ". " + Reason(c.error) + "\n";
    // Each of the three writes, UpdateString included, yields one refusal line, followed by the
    // default from the read.
    EXPECT_EQ(child.output, refusal + refusal + refusal + "default\n") << c.what;
    EXPECT_EQ(ReadFileBytes(path_).value_or("<folder>"), before) << c.what;
    ::chmod(path_.c_str(), 0644);
    ::unlink(path_.c_str());
    ::rmdir(path_.c_str());
  }
  // A missing file is still made by the first write.
  ini_.WriteString("jg", "A", "1");
  // With the path cleared away, the first write creates the file from nothing.
  EXPECT_EQ(Raw(), "[jg]\r\nA=1\r\n");
}

TEST_F(IniFileTest, FileThatIsNotTextIsRefusedAndKeptAsItIs) {
  auto utf16 = [](std::string_view ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  std::string garbage;
  for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  const std::string text = "[kvx]\r\nfwjg=P\r\n[jg]\r\nA=3\r\n";
  // The cases hold UTF-16 with and without a byte-order mark, text with a NUL byte and arbitrary
  // bytes. The s suffix makes the NUL case a std::string, so the embedded NUL is kept rather than
  // ending the literal.
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-16 little-endian with byte-order mark", "\xFF\xFE" + utf16(text, false)},
      {"UTF-16 big-endian with byte-order mark", "\xFE\xFF" + utf16(text, true)},
      {"UTF-16 without byte-order mark", utf16(text, false)},
      {"a NUL byte in the text", "[kvx]\r\nfwjg=P\r\n[jg]\r\nA=3\0\r\n"s},
      {"binary data", garbage},
  };
  for (const auto& [what, bytes] : cases) {
    WriteRaw(bytes);
    // what is captured by copy under its own name because, before C++20, a lambda cannot capture a
    // structured binding.
    auto expectRefusal = [&, what = what](const std::function<void()>& operation, const char* name) {
      try {
        operation();
        ADD_FAILURE() << what << ": " << name << " was carried out";
      } catch (const VmError& e) {
        // The refusal quotes the path in “” and says that the file is not a readable text file.
        EXPECT_NE(std::string(e.what()).find("“" + path_ + "”"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("不是程序能读的文本文件"), std::string::npos) << e.what();
      }
    };
    expectRefusal([&] { ini_.WriteString("jg", "A", "4"); }, "a write");
    expectRefusal([&] { ini_.EraseSection("jg"); }, "an erase");
    expectRefusal([&] { ini_.ReadString("kvx", "fwjg", ""); }, "a read");
    expectRefusal([&] { ini_.ReadSections(); }, "the section list");
    // Every operation except DeleteKey throws, and the bytes on disk stay exactly as written.
    EXPECT_NO_THROW(ini_.DeleteKey("jg", "A"));
    EXPECT_EQ(Raw(), bytes) << what;
  }
}

TEST_F(IniFileTest, NamesAreMatchedAndStoredWithoutTheBlanksAroundThem) {
  const std::string code = cp936::FromUtf8("京政发");
  ini_.WriteString("jg", code + " ", "3");
  ini_.WriteString(" JG\t", " " + code, "4");
  ini_.WriteString(cp936::FromUtf8(" 测试单位 "), "name", "x");
  // Blanks and tabs around names are trimmed on write and on lookup. "jg" with "京政发 " and " JG\t"
  // with " 京政发" therefore address the same key, and the second write replaces the first. The
  // header keeps the first spelling, "jg".
  EXPECT_EQ(Raw(), "[jg]\r\n" + code + "=4\r\n[" + cp936::FromUtf8("测试单位") + "]\r\nname=x\r\n");
  EXPECT_EQ(ini_.ReadString("jg", code + "  ", ""), "4");
  EXPECT_EQ(ini_.ReadString(cp936::FromUtf8("测试单位 "), " name", ""), "x");
  ini_.DeleteKey("jg ", " " + code);
  EXPECT_EQ(ini_.ReadString("jg", code, "gone"), "gone");
}

// A writer puts new content into a kvx.ini.tmp<pid>-… file beside kvx.ini, so killing it midway
// leaves the old file readable. Either start-up or the next write removes such files of processes
// that have ended. A file carrying a living process's pid stays.
TEST_F(IniFileTest, KilledWhileWritingLeavesTheOldFileAndItsTemporaryFileGoesLater) {
  ini_.WriteString("p", "a", "old");
  const std::string before = Raw();
  // A temporary file of a process that still runs (this one) stays.
  const std::string living = "kvx.ini.tmp" + std::to_string(::getpid()) + "-7";
  ASSERT_EQ(ReplaceFileAtomically(dir_.filePath(QString::fromStdString(living)).toStdString(), "x"), 0);
  auto stalePresent = [&](pid_t pid) {
    const std::string stale = "kvx.ini.tmp" + std::to_string(pid) + "-";
    auto files = FilesBeside(path_);
    return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(stale, 0) == 0; });
  };

  const std::pair<const char*, std::function<void()>> cleaners[] = {
      {"start-up", [&] { ReadProfileStartValues(path_); }},
      {"the next write", [&] { ini_.WriteString("p", "b", "1"); }},
  };
  for (const auto& [when, clean] : cleaners) {
    // The file-size limit's signal kills the child in the middle of writing
    // the new content, as a power cut or kill -9 would.
    ChildOutcome child = RunInChild([&] {
      // 100000 bytes far exceed the 4096-byte limit. With SIGXFSZ at its default action, the child
      // dies in the middle of writing.
      LimitFileSize(4096, /*signalKills=*/true);
      IniFile(path_).WriteString("p", "a", std::string(100000, 'n'));
      return std::string("not killed");
    });
    // Checking the signal first stops the file checks from running when the child finished
    // normally.
    ASSERT_EQ(child.killedBy, SIGXFSZ) << child.output;
    EXPECT_EQ(ini_.ReadString("p", "a", ""), "old") << when;
    // The leftover temporary file proves the kill came during the write and not before it began.
    ASSERT_TRUE(stalePresent(child.pid)) << when << ": the write was not interrupted";
    clean();
    EXPECT_FALSE(stalePresent(child.pid)) << when;
    EXPECT_TRUE(stalePresent(::getpid())) << when;
  }
  EXPECT_EQ(ini_.ReadString("p", "a", ""), "old");
}

TEST_F(IniFileTest, ReadAndWriteInOneUpdateAcrossProcesses) {
  // Eight processes each add one to the counter 25 times, starting from the default "0". Reaching
  // exactly 200 shows that no increment was lost, so each step's read and write happen with no
  // other process writing in between.
  constexpr int kProcesses = 8, kSteps = 25;
  std::vector<pid_t> children;
  for (int c = 0; c < kProcesses; ++c) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      IniFile ini(path_);
      for (int i = 0; i < kSteps; ++i)
        ini.UpdateString("p", "n", "0", [](const std::string& n) { return std::to_string(std::stoi(n) + 1); });
      // _exit keeps the child from running gtest's exit path and the fixture's destructors, which
      // would delete the temporary folder that the other processes share.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ini_.ReadString("p", "n", ""), std::to_string(kProcesses * kSteps));
  // A step that fails writes nothing.
  EXPECT_THROW(ini_.UpdateString("p", "n", "0", [](const std::string&) -> std::string { throw VmError("no"); }),
               VmError);
  // A step function that throws lets the error through and leaves the stored count unchanged.
  EXPECT_EQ(ini_.ReadString("p", "n", ""), std::to_string(kProcesses * kSteps));
}

TEST_F(IniFileTest, TwoProcessesWritingDifferentKeysLoseNone) {
  // Two processes each add 200 distinct keys to the same section. Finding all 400 afterwards shows
  // that no write replaces the file with a copy missing the other process's keys.
  constexpr int kWrites = 200;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      IniFile ini(path_);
      for (int i = 0; i < kWrites; ++i)
        ini.WriteString("p", "k" + std::to_string(c) + "_" + std::to_string(i), std::to_string(i));
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(ini_.ReadString("p", "k" + std::to_string(c) + "_" + std::to_string(i), "lost"),
                std::to_string(i));
}

// One key can have different defaults for generation and for the settings window: "name" gives
// 印发机关 in one and "" in the other. The default thickness index gives a 1.25-point separator and
// index 0 gives 3.0. Each of the 22 saved keys is accepted by profile::Key.
TEST(ProfileKeys, DefaultsFollowTheirReaders) {
  EXPECT_EQ(profile::GenerationDefault("name", {}), cp936::FromUtf8("印发机关"));
  EXPECT_EQ(profile::SettingsWindowDefault("name", {}), "");
  EXPECT_EQ(profile::GenerationDefault("hxcx", {}), "7");
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(profile::kDefaultThicknessIndex), 1.25);
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(0), 3.0);
  EXPECT_EQ(profile::kSavedKeys.size(), 22u);
  for (const char* key : profile::kSavedKeys) EXPECT_NO_THROW(profile::Key(key));
}

}  // namespace
