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

// vellumark-cli copied alone into a folder: the commands that need no module
// run; the check and a register on a server stop with the module's name.
TEST(ProgramModules, CommandLineWithoutItsModules) {
  QTemporaryDir dir, home;
  const QString cli = dir.filePath("vellumark-cli");
  ASSERT_TRUE(QFile::copy(CliProgram(), cli));
  ASSERT_TRUE(QFile::setPermissions(cli, QFile::permissions(CliProgram())));
  QFile pdf(dir.filePath("page.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4\n%%EOF\n");
  pdf.close();

  const ProcessResult init = RunProcess(cli, {"init-profile", "示例市人民政府"}, {.environment = CliEnvironment(home.path())});
  EXPECT_EQ(init.exitCode, 0) << init.err;

  struct Case {
    QStringList arguments;
    const char* registerServer;
    int exitCode;
    const char* module;
  } cases[] = {
      {{"check", pdf.fileName()}, "", 2, "vellumark-pdf.so"},
      {{"register", "list"}, "host=/nonexistent port=5432 dbname=vellumark", 1, "vellumark-postgres.so"},
  };
  for (const Case& c : cases) {
    QProcessEnvironment env = CliEnvironment(home.path());
    if (*c.registerServer) env.insert("VELLUMARK_REGISTER", c.registerServer);
    const ProcessResult run = RunProcess(cli, c.arguments, {.environment = env});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << ": " << run.err;
    EXPECT_NE(run.err.find(std::string("找不到程序模块 ") + c.module), std::string::npos) << run.err;
  }
}
