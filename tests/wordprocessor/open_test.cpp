// Opening documents from outside: other formats through LibreOffice, and
// hostile or damaged files, each with its clear error.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <fstream>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QThread>
#include <zip.h>

#include "wordprocessor/desktop.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"
#include "support/printedpdf.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

// Builds the absolute path of a checked-in test file from the source-tree root, so the tests read
// the same fixtures wherever the build folder is.
std::string Fixture(const std::string& name) {
  return std::string(VELLUMARK_SOURCE_DIR) + "/tests/wordprocessor/fixtures/" + name;
}

// The smallest main part with a body: one paragraph holding one run of text, in the
// WordprocessingML namespace that the importer looks for.
const char* const kDocument =
    R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:body><w:p><w:r><w:t>text</w:t></w:r></w:p></w:body></w:document>)";

// Each (name, bytes) pair becomes one archive entry in the given order; writing through
// WriteDeterministicZip gives the same bytes for the same parts, which the byte patching in
// HostileCases relies on.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& parts) {
  return wp::WriteDeterministicZip(std::vector<wp::ZipEntry>(parts.begin(), parts.end()));
}

// A body of `depth` nested content controls around one paragraph.
std::string DeeplyNested(int depth) {
  // The namespace is declared once on the root, so every nested w:sdt is well-formed and only its
  // depth makes the file hostile.
  std::string xml = R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  for (int i = 0; i < depth; ++i) xml += "<w:sdt><w:sdtContent>";
  xml += "<w:p/>";
  for (int i = 0; i < depth; ++i) xml += "</w:sdtContent></w:sdt>";
  return xml + "</w:body></w:document>";
}

// One rejected file: `name` becomes the test's suffix, `bytes` is written to disk as it is, and
// `reason` must appear somewhere in the error text.
struct HostileCase {
  const char* name;
  std::string bytes;
  const char* reason;  // words the error must hold
};

// Every case starts from a valid three-part package and breaks it in one way, so each error can
// only come from that one change.
std::vector<HostileCase> HostileCases() {
  std::string good = Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDocument}});
  // A part that says it unpacks to 2 GB: both size fields of the archive are raised.
  std::string bomb = good;
  // The name occurs twice in the archive, once after its local header and once after its
  // central-directory entry; the search skips 17 bytes, the name's length, to find the next one.
  for (size_t at = 0; (at = bomb.find("word/document.xml", at)) != std::string::npos; at += 17) {
    // In the ZIP format a local header is 30 bytes long before the name, and its uncompressed size
    // sits at offset 22; the signature check makes sure the bytes patched belong to that header.
    if (at >= 30 && bomb.compare(at - 30, 4, "PK\x03\x04") == 0) bomb.replace(at - 30 + 22, 4, "\xff\xff\xff\x7f");
    // A central-directory entry is 46 bytes before the name, with the uncompressed size at offset
    // 24; both copies get the same value, so the two headers agree.
    if (at >= 46 && bomb.compare(at - 46, 4, "PK\x01\x02") == 0) bomb.replace(at - 46 + 24, 4, "\xff\xff\xff\x7f");
  }
  // TruncatedZip keeps the first half of a valid archive, which cuts off its central directory.
  // SamePartTwice differs from the real name only in case, so names must be compared without
  // regard to case to find the duplicate.
  return {
      {"NotAZip", std::string("this is not a document at all, only text"), "not a Word document"},
      {"TruncatedZip", good.substr(0, good.size() / 2), "not a Word document"},
      {"NoContentTypes", Zip({{"_rels/.rels", kRels}, {"word/document.xml", kDocument}}), "[Content_Types].xml"},
      {"NoRelationships", Zip({{"[Content_Types].xml", kContentTypes}, {"word/document.xml", kDocument}}), "_rels/.rels"},
      {"NoMainPart", Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}}), "main part"},
      {"BadXml",
       Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", "<w:document><w:body>"}}),
       "damaged"},
      {"NotWordprocessing",
       Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", "<html/>"}}),
       "not a word-processing document"},
      {"PathLeavingTheFolder",
       Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDocument},
            {"../../escaped.xml", "<x/>"}}),
       "unsafe name"},
      {"AbsolutePath",
       Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDocument},
            {"/tmp/escaped.xml", "<x/>"}}),
       "unsafe name"},
      {"SamePartTwice",
       Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels}, {"word/document.xml", kDocument},
            {"WORD/document.xml", kDocument}}),
       "twice"},
      {"ZipBomb", bomb, "unpacks to more than"},
      {"DeepNesting",
       Zip({{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRels},
            {"word/document.xml", DeeplyNested(100000)}}),
       "nested too deeply"},
  };
}

// The fixture's parameter is a whole HostileCase, so each case runs as its own named test.
class HostileDocuments : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDocuments, AreRefusedWithAClearError) {
  QTemporaryDir dir;
  // The file sits one folder down, so the checks below can see both the folder itself and anything
  // written next to it.
  std::string path = dir.filePath("inner/hostile.docx").toStdString();
  QDir().mkpath(dir.filePath("inner"));
  WriteFile(path, GetParam().bytes);
  wp::Application app;
  try {
    app.Documents().Open(path, true, false);
    FAIL() << "opened";
  } catch (const VmError& e) {
    std::string message = e.what();
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the quoted path followed by ". ".
    EXPECT_EQ(message.rfind("Cannot open file \"" + path + "\". ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  }
  // Nothing was written anywhere, in the folder or beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inner"});
  EXPECT_EQ(QDir(dir.filePath("inner")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"hostile.docx"});
  // A failed Open must not leave a half-built document in the collection.
  EXPECT_EQ(app.Documents().Count(), 0);
}

// The last argument names each instance after HostileCase::name, so a failing case reads as, for
// example, Package/HostileDocuments.ZipBomb.
INSTANTIATE_TEST_SUITE_P(Package, HostileDocuments, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// The archive's own size fields are not patched here; the check has to count what is actually
// unpacked.
TEST(PackageLimits, CapTheUnpackedSizeWhateverTheArchiveDeclares) {
  // 3 << 20 is 3 MiB of zero bytes. These compress to a tiny entry, so only the unpacked size can
  // go over the limit.
  std::string big(3 << 20, '\0');
  std::string zip = Zip({{"[Content_Types].xml", kContentTypes}, {"word/big.bin", big}});
  wp::PackageLimits limits;
  // 1 << 20 is 1 MiB, which is less than the 3 MiB part, so the package is refused.
  limits.maxUnpackedBytes = 1 << 20;
  EXPECT_THROW(wp::Package::FromZip(zip, "big.docx", limits), VmError);
  // With 4 MiB allowed the same archive opens, and the part comes back whole.
  limits.maxUnpackedBytes = 4 << 20;
  EXPECT_EQ(wp::Package::FromZip(zip, "big.docx", limits).Get("word/big.bin").size(), big.size());
  // The archive holds two parts, so allowing one is enough to refuse it even though the size limit
  // still passes.
  limits.maxParts = 1;
  EXPECT_THROW(wp::Package::FromZip(zip, "big.docx", limits), VmError);
}

// A target is resolved against the source part's folder, "word/" here. A leading "/" starts from
// the package root. Any path that climbs above the root gives "", and an empty source means the
// root.
TEST(PartNames, AreResolvedInsideThePackage) {
  EXPECT_EQ(wp::ResolvePartName("word/document.xml", "media/image1.png"), "word/media/image1.png");
  EXPECT_EQ(wp::ResolvePartName("word/document.xml", "../customXml/item1.xml"), "customXml/item1.xml");
  EXPECT_EQ(wp::ResolvePartName("word/document.xml", "/word/styles.xml"), "word/styles.xml");
  EXPECT_EQ(wp::ResolvePartName("word/document.xml", "../../etc/passwd"), "");
  EXPECT_EQ(wp::ResolvePartName("", "word/document.xml"), "word/document.xml");
}

// The text after the quoted path is the operating system's description of the failure, not wording
// of the application's own.
TEST(OpenFile, MissingFileGivesTheSystemReason) {
  wp::Application app;
  try {
    app.Documents().Open("/nonexistent/folder/a.docx", true, false);
    FAIL();
  } catch (const VmError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file \"/nonexistent/folder/a.docx\". No such file or directory");
  }
  // Add with a template that does not exist fails in the same way as Open.
  EXPECT_THROW(app.Documents().Add("/nonexistent/free.kvx"), VmError);
}

TEST(OpenFile, OtherFormatsNeedLibreOffice) {
  // The override points at a program that is not there, so the RTF fixture cannot be converted.
  wp::SetLibreOfficeProgram("/nonexistent/soffice");
  wp::Application app;
  try {
    app.Documents().Open(Fixture("sample.rtf"), true, false);
    FAIL();
  } catch (const VmError& e) {
    EXPECT_NE(std::string(e.what()).find("LibreOffice, which is not installed"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("apt install libreoffice-writer-nogui"), std::string::npos) << e.what();
  }
  // This undoes the override for the tests that follow in the same process.
  wp::SetLibreOfficeProgram("");
}

// This needs a real soffice on the PATH, so the RTF text comes from the actual conversion.
TEST(OpenFile, RtfIsReadThroughLibreOffice) {
  ASSERT_FALSE(QStandardPaths::findExecutable("soffice").isEmpty())
      << "LibreOffice (soffice) is not installed; scripts/deps.sh installs it";
  wp::Application app;
  wp::Document doc = app.Documents().Open(Fixture("sample.rtf"), true, false);
  // The list includes an empty paragraph and one entry for the text of each table cell; full-width
  // characters and full-width leading spaces must come through unchanged.
  std::vector<std::string> expected = {"关于示例工作的通知", "第一段：加粗和italic文字，红色",
                                       "　　第二段以两个全角空格开头。", "", "甲", "乙", "表格之后的段落。"};
  EXPECT_EQ(ParagraphTexts(doc), expected);
  // The document keeps the name of the user's RTF file, not the name of the converted copy.
  EXPECT_EQ(doc.FullName(), Fixture("sample.rtf"));
  // Quit closes the document, so any later use of its handle throws.
  app.Quit(wp::wdDoNotSaveChanges);
  EXPECT_THROW(doc.Paragraphs(), VmError);
}

// A Word 97-2003 document that links to a picture on the network: the
// conversion reads it without fetching anything. The document is made by
// LibreOffice itself from HTML, with the picture's address on a port where
// nothing listens yet; then that port listens while the document is read.
// A listening socket on 127.0.0.1 (port 0: any free port).
int Listen(uint16_t port) {
  // Returns -1 if bind or listen fails. The caller checks this with ASSERT_GE.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// After binding to port 0 the system chooses a free port; getsockname reads that port back.
uint16_t PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

TEST(OpenFile, ConversionFetchesNothingADocumentLinksTo) {
  QTemporaryDir dir;
  // The probe only reserves a free port number. It is closed before the HTML is converted, so
  // while the .doc is made nothing answers at the picture's address.
  const int probe = Listen(0);
  ASSERT_GE(probe, 0);
  const uint16_t port = PortOf(probe);
  ::close(probe);
  WriteFile(dir.filePath("page.html").toStdString(),
            "<html><body><p>linked text</p><img src=\"http://127.0.0.1:" + std::to_string(port) +
                "/remote.png\"></body></html>");
  // The output folder "made" is separate from the HTML, and the result keeps the input's base name
  // with a .doc extension.
  const ProcessResult made = ConvertWithLibreOffice({dir.filePath("page.html")}, "doc:MS Word 97", dir.filePath("made"));
  const std::string linked = dir.filePath("made/page.doc").toStdString();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(linked))) << made.err;

  // From here a connection to the linked address would reach this socket and wait in its backlog,
  // because nothing accepts it.
  const int remote = Listen(port);
  ASSERT_GE(remote, 0);
  wp::Application app;
  wp::Document doc = app.Documents().Open(linked, true, false);
  EXPECT_EQ(ParagraphTexts(doc).front(), "linked text");
  pollfd waiting{remote, POLLIN, 0};
  // A listening socket becomes readable when a connection is waiting, so a poll that ends with 0
  // after 500 ms means the picture was never requested.
  EXPECT_EQ(::poll(&waiting, 1, 500), 0) << "the conversion fetched the linked picture";
  ::close(remote);
}

}  // namespace

namespace {

// A stand-in for LibreOffice: a shell script that records its arguments and
// then does what the test asks.
std::string FakeSoffice(const QTemporaryDir& dir, const std::string& body) {
  // The script writes each argument on its own line into "args", then runs `body`.
  std::string path = dir.filePath("soffice").toStdString();
  WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.filePath("args").toStdString() + "\"\n" + body + "\n");
  // The script is made executable for the owner only; without the execute bit it could not be
  // started as the office program.
  QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

class Conversion : public ::testing::Test {
 protected:
  // The converter's working folder, which holds the office profile, is placed inside this test's
  // temporary folder.
  void SetUp() override { wp::SetConverterFolder(dir_.filePath("vellumark").toStdString()); }
  // These setters and StopOffice change settings for the whole process, so every override is reset
  // and the office is stopped before the next test.
  void TearDown() override {
    wp::StopOffice();
    wp::SetConverterFolder("");
    wp::SetLibreOfficeProgram("");
    wp::SetConversionTimeLimitSeconds(0);
  }
  // The default content is a minimal RTF document; only the file name matters to most callers.
  std::string Document(const std::string& name, const std::string& bytes = "{\\rtf1 text}") {
    std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    WriteFile(path, bytes);
    return path;
  }
  // Reads the whole "args" file, one argument per line, as the fake office wrote it.
  std::string Args() {
    std::ifstream in(dir_.filePath("args").toStdString());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  QTemporaryDir dir_;
};

// The office is started with its own profile and a pipe; the user's file
// name never reaches it (it converts a private copy by its URL).
TEST_F(Conversion, TheOfficeGetsAPrivateCopyNeverTheUsersName) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (soffice) is not installed; scripts/deps.sh installs it";
  // The fake records the arguments and then uses exec to run the real soffice with them, so the
  // conversion still happens.
  wp::SetLibreOfficeProgram(FakeSoffice(dir_, "exec '" + soffice.toStdString() + "' \"$@\""));
  // The name contains a leading option, a semicolon, $HOME and backticks. If it reached a shell or
  // the office's command line, it would show up in "args" or create "pwned".
  std::string hostileName = Document("--infilter=x; rm -rf $HOME `touch pwned`.rtf", "{\\rtf1\\ansi hostile\\par}");
  wp::Application app;
  wp::Document doc = app.Documents().Open(hostileName, true, false);
  EXPECT_EQ(ParagraphTexts(doc).front(), "hostile");
  std::string args = Args();
  EXPECT_EQ(args.find("--infilter"), std::string::npos) << args;
  EXPECT_EQ(args.find("pwned"), std::string::npos) << args;
  // Arguments are written one per line, so matching with "\n" means a whole argument and not a
  // prefix of one.
  EXPECT_NE(args.find("--headless\n"), std::string::npos) << args;
  EXPECT_NE(args.find("-env:UserInstallation=file://" + dir_.filePath("vellumark/profile").toStdString() + "\n"),
            std::string::npos)
      << args;
  EXPECT_NE(args.find("--accept=pipe,name="), std::string::npos) << args;
  EXPECT_FALSE(QFile::exists(dir_.filePath("pwned")));
}

TEST_F(Conversion, AnOfficeThatDoesNotStartIsSaid) {
  // The fake exits at once without opening the pipe, so the office never becomes reachable.
  wp::SetLibreOfficeProgram(FakeSoffice(dir_, "exit 0"));
  wp::Application app;
  try {
    // The file holds RTF bytes under an .odt name; its content does not matter, because the office
    // never starts.
    app.Documents().Open(Document("empty.odt"), true, false);
    FAIL();
  } catch (const VmError& e) {
    EXPECT_NE(std::string(e.what()).find("LibreOffice (soffice) could not be started."), std::string::npos)
        << e.what();
  }
}

}  // namespace
