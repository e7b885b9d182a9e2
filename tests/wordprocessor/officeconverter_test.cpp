// The shared office with the real LibreOffice: replaced when killed,
// started again after its number of conversions or past its memory limit, stopped at its time limit
// and when idle. Each test has a converter folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "support/printedpdf.h"
#include "support/process.h"
#include "wordprocessor/officeconverter.h"
#include "wordprocessor/package.h"

namespace {

class OfficeConverter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    idle_ = qgetenv("VELLUMARK_CONVERTER_IDLE_S");
    wp::SetConverterFolder(Folder());
  }
  void TearDown() override {
    wp::StopOffice();
    wp::SetConverterFolder("");
    wp::SetOfficeRecycleCount(0);
    wp::SetOfficeMemoryLimitKilobytes(0);
    wp::SetConversionTimeLimitSeconds(0);
    qputenv("VELLUMARK_CONVERTER_IDLE_S", idle_);
  }
  std::string Folder() const { return dir_.filePath("vellumark").toStdString(); }
  // The processes running LibreOffice on this test's profile.
  std::vector<int> OfficeProcesses() const { return ProcessesMentioning(Folder() + "/profile"); }

  // An RTF document holding `text` (ASCII).
  static std::string Rtf(const std::string& text) { return "{\\rtf1\\ansi " + text + "\\par}"; }

  // Converts to PDF and gives the text of the PDF, or the failure.
  std::string PdfTextOf(const std::string& rtf, wp::ConversionFailure* failure = nullptr) {
    const wp::OfficeResult r = wp::ConvertInOffice({rtf, "rtf", "writer_pdf_Export", ""});
    if (failure) *failure = r.failure;
    if (r.failure != wp::ConversionFailure::None) return "failed: " + r.detail;
    const QString pdf = dir_.filePath("out.pdf");
    EXPECT_EQ(ReplaceFileAtomically(pdf.toStdString(), r.output), 0);
    return PdfPageText(pdf, 1).simplified().toStdString();
  }

  void WaitUntilNoOffice(int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds && !OfficeProcesses().empty()) QThread::msleep(100);
  }

  QTemporaryDir dir_;
  QByteArray idle_;
};

std::string ProcessName(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  in >> name;
  return name;
}

TEST_F(OfficeConverter, AKilledOfficeIsReplacedAndTheDocumentStillConverted) {
  EXPECT_EQ(PdfTextOf(Rtf("first document")), "first document");
  const long first = wp::RunningOfficeProcess();
  ASSERT_NE(first, 0);
  int killed = 0;
  for (int pid : OfficeProcesses()) {
    if (ProcessName(pid) == "soffice.bin" && ::kill(pid, SIGKILL) == 0) ++killed;
  }
  ASSERT_EQ(killed, 1) << "one office process runs";

  // The next conversion meets the dead office, replaces it, and converts.
  EXPECT_EQ(PdfTextOf(Rtf("second document")), "second document");
  const long second = wp::RunningOfficeProcess();
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
}

TEST_F(OfficeConverter, IsStartedAgainAfterItsNumberOfConversions) {
  wp::SetOfficeRecycleCount(2);
  EXPECT_EQ(PdfTextOf(Rtf("one")), "one");
  const long office = wp::RunningOfficeProcess();
  ASSERT_NE(office, 0);
  EXPECT_EQ(PdfTextOf(Rtf("two")), "two");
  // Its second conversion was its last.
  EXPECT_EQ(wp::RunningOfficeProcess(), 0);
  WaitUntilNoOffice(10000);
  EXPECT_TRUE(OfficeProcesses().empty());
  EXPECT_EQ(PdfTextOf(Rtf("three")), "three");
  EXPECT_NE(wp::RunningOfficeProcess(), 0);
  EXPECT_NE(wp::RunningOfficeProcess(), office);
}

TEST_F(OfficeConverter, IsStartedAgainAfterAConversionThatLeavesItPastItsMemoryLimit) {
  // No office fits in 1 MB: every conversion is its office's last.
  wp::SetOfficeMemoryLimitKilobytes(1024);
  EXPECT_EQ(PdfTextOf(Rtf("one")), "one");
  EXPECT_EQ(wp::RunningOfficeProcess(), 0);
  WaitUntilNoOffice(10000);
  EXPECT_TRUE(OfficeProcesses().empty());
  EXPECT_EQ(PdfTextOf(Rtf("two")), "two");
  EXPECT_EQ(PdfTextOf(Rtf("three")), "three");
  // With the default limit a fresh office (about 160 MB) is kept.
  wp::SetOfficeMemoryLimitKilobytes(0);
  EXPECT_EQ(PdfTextOf(Rtf("four")), "four");
  const long kept = wp::RunningOfficeProcess();
  EXPECT_NE(kept, 0);
  EXPECT_EQ(PdfTextOf(Rtf("five")), "five");
  EXPECT_EQ(wp::RunningOfficeProcess(), kept);
}

TEST(OfficeRecycleRule, IsDueAtItsNumberOfConversionsOrPastItsMemoryLimit) {
  constexpr long kMb = 1024;
  struct Case {
    long conversions;
    int recycleCount;
    long residentKilobytes, limitKilobytes;
    bool due;
  } cases[] = {
      {1, 200, 162 * kMb, 400 * kMb, false},    // fresh office, first conversion
      {150, 200, 390 * kMb, 400 * kMb, false},  // grown, still under both
      {199, 200, 400 * kMb, 400 * kMb, false},  // at the limit is not past it
      {160, 200, 400 * kMb + 1, 400 * kMb, true},
      {170, 200, 480 * kMb, 400 * kMb, true},   // as an office grows by 1.5 MB a document
      {200, 200, 300 * kMb, 400 * kMb, true},   // its number of conversions
      {201, 200, 0, 400 * kMb, true},
      {2, 2, 100 * kMb, 400 * kMb, true},
      {1, 200, 162 * kMb, 1 * kMb, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wp::OfficeIsDueForRestart(c.conversions, c.recycleCount, c.residentKilobytes, c.limitKilobytes), c.due)
        << c.conversions << " conversions of " << c.recycleCount << ", " << c.residentKilobytes << " KB of "
        << c.limitKilobytes << " KB";
  }
}

TEST_F(OfficeConverter, StopsItselfWhenIdle) {
  ::setenv("VELLUMARK_CONVERTER_IDLE_S", "2", 1);
  EXPECT_EQ(PdfTextOf(Rtf("before the pause")), "before the pause");
  ASSERT_FALSE(OfficeProcesses().empty());
  WaitUntilNoOffice(30000);
  EXPECT_TRUE(OfficeProcesses().empty()) << "the office runs on past its idle time";
  EXPECT_EQ(wp::RunningOfficeProcess(), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Folder() + "/office")));
  // And it starts again on the next need.
  EXPECT_EQ(PdfTextOf(Rtf("after the pause")), "after the pause");
}

TEST_F(OfficeConverter, AConversionPastItsTimeLimitEndsTheOfficeAndTheNextOneWorks) {
  std::string longRtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 60000; ++i) longRtf += "A paragraph of a long document, number " + std::to_string(i) + ".\\par ";
  longRtf += "}";
  EXPECT_EQ(PdfTextOf(Rtf("warm")), "warm");
  wp::SetConversionTimeLimitSeconds(1);
  wp::ConversionFailure failure = wp::ConversionFailure::None;
  PdfTextOf(longRtf, &failure);
  EXPECT_EQ(failure, wp::ConversionFailure::TimedOut);
  WaitUntilNoOffice(5000);
  EXPECT_TRUE(OfficeProcesses().empty()) << "the office stuck on the document runs on";
  wp::SetConversionTimeLimitSeconds(0);
  EXPECT_EQ(PdfTextOf(Rtf("after the limit")), "after the limit");
}

TEST_F(OfficeConverter, ItsFolderAndPipeAreTheUsersAlone) {
  EXPECT_EQ(PdfTextOf(Rtf("private")), "private");
  struct stat st {};
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ifstream state(Folder() + "/office");
  long keeper = 0, office = 0, conversions = 0;
  std::string pipe;
  ASSERT_TRUE(state >> keeper >> office >> conversions >> pipe);
  const std::string socket = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe;
  ASSERT_EQ(::stat(socket.c_str(), &st), 0) << socket;
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "others may connect to the office's pipe";
}

// The time a conversion is given grows with the document: a short one
// keeps the usual two minutes, a long one gets more, up to half an hour.
TEST(ConversionTimeLimit, GrowsWithWhatTheOfficeLaysOut) {
  const auto rtfOf = [](size_t bytes) { return "{\\rtf1\\ansi " + std::string(bytes, 'x') + "\\par}"; };
  EXPECT_EQ(wp::ConversionTimeLimitSeconds("{\\rtf1\\ansi short\\par}"), 120);
  EXPECT_EQ(wp::ConversionTimeLimitSeconds(rtfOf(200 * 1024)), 120);
  EXPECT_GT(wp::ConversionTimeLimitSeconds(rtfOf(2 << 20)), 120);
  EXPECT_EQ(wp::ConversionTimeLimitSeconds(rtfOf(100 << 20)), 30 * 60);

  // A .docx counts by its unpacked parts: zipped to a few kilobytes, 2 MB of
  // paragraphs take as long as 2 MB of RTF.
  std::string paragraphs;
  while (paragraphs.size() < (2u << 20)) paragraphs += "<w:p><w:r><w:t>正文</w:t></w:r></w:p>";
  const std::string docx = wp::WriteDeterministicZip({{"word/document.xml", paragraphs}});
  ASSERT_LT(docx.size(), 256u * 1024);
  EXPECT_EQ(wp::ConversionTimeLimitSeconds(docx), wp::ConversionTimeLimitSeconds(rtfOf(paragraphs.size())));

  // Never less time for a longer document.
  int previous = 0;
  for (size_t kb = 0; kb <= 12 * 1024; kb += 331) {
    const int limit = wp::ConversionTimeLimitSeconds(rtfOf(kb * 1024));
    EXPECT_GE(limit, previous) << kb << " KB";
    previous = limit;
  }
}

}  // namespace
