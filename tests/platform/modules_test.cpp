// The program's modules: a command that needs one loads it from the
// program's folder; a module that is missing or incomplete stops the command
// with a message that names it, and nothing crashes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "check/pdfpages.h"
#include "platform/errors.h"
#include "platform/modules.h"
#include "register/postgresdatabase.h"
#include "support/process.h"

namespace {

std::string EntryError(const std::string& module, const std::string& entry) {
  try {
    ModuleEntry(module, entry);
  } catch (const VmError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(ProgramModules, EachEntryFoundAndAnyOtherRefusedByName) {
  EXPECT_NE(ModuleEntry(check::kPdfModule, "VellumarkReadPdfPages"), nullptr);
  for (const char* entry : {"VellumarkOpenPostgresDatabase", "VellumarkPostgresServerOf", "VellumarkPostgresUserOf"})
    EXPECT_NE(ModuleEntry(reg::kPostgresModule, entry), nullptr) << entry;

  const std::string noEntry = EntryError(check::kPdfModule, "ReadWordDocument");
  EXPECT_NE(noEntry.find("程序模块 vellumark-pdf.so 不完整"), std::string::npos) << noEntry;
  EXPECT_NE(noEntry.find("ReadWordDocument"), std::string::npos) << noEntry;

  const std::string noModule = EntryError("vellumark-missing.so", "Anything");
  EXPECT_NE(noModule.find("找不到程序模块 vellumark-missing.so"), std::string::npos) << noModule;
  EXPECT_NE(noModule.find(VELLUMARK_BINARY_DIR), std::string::npos) << "the folders looked in: " << noModule;
}

// vellumark-cli copied alone into a folder: a document is generated without
// any module; the check and a register on a server stop with the name of
// what is missing. With vellumark-check beside it, the check gets as far as
// the PDF module.
TEST(ProgramModules, CommandLineWithoutItsModules) {
  QTemporaryDir dir, home;
  auto copyProgram = [&](const char* name) {
    const QString built = QStringLiteral(VELLUMARK_BINARY_DIR "/") + name;
    ASSERT_TRUE(QFile::copy(built, dir.filePath(name))) << name;
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(name), QFile::permissions(built))) << name;
  };
  auto writeFile = [&](const char* name, const std::string& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  };
  copyProgram("vellumark-cli");
  writeFile("page.pdf", "%PDF-1.4\n%%EOF\n");
  writeFile("request.json", R"({"agencyCode": "示政", "serialNumber": "1", "title": "关于示例工作的通知",
    "mainRecipients": "各区人民政府", "body": "正文。"})");
  const QString cli = dir.filePath("vellumark-cli");
  const ProcessResult init = RunProcess(cli, {"init-profile", "示例市人民政府"}, {.environment = CliEnvironment(home.path())});
  ASSERT_EQ(init.exitCode, 0) << init.err;

  struct Case {
    const char* helper;  // copied beside vellumark-cli first
    QStringList arguments;
    const char* registerServer;
    int exitCode;
    const char* missing;  // named in the message, or nothing missing
  } cases[] = {
      {"", {"generate", dir.filePath("request.json"), "--out", dir.filePath("out.docx")}, "", 0, ""},
      {"", {"check", dir.filePath("page.pdf")}, "", 2, "vellumark-check"},
      {"", {"register", "list"}, "host=/nonexistent port=5432 dbname=vellumark", 1, "vellumark-postgres.so"},
      {"vellumark-check", {"check", dir.filePath("page.pdf")}, "", 2, "vellumark-pdf.so"},
  };
  for (const Case& c : cases) {
    if (*c.helper) copyProgram(c.helper);
    QProcessEnvironment env = CliEnvironment(home.path());
    if (*c.registerServer) env.insert("VELLUMARK_REGISTER", c.registerServer);
    const ProcessResult run = RunProcess(cli, c.arguments, {.environment = env});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << ": " << run.err;
    if (*c.missing) EXPECT_NE(run.err.find(std::string("找不到程序模块 ") + c.missing), std::string::npos) << run.err;
  }
  EXPECT_TRUE(QFile::exists(dir.filePath("out.docx")));
}
