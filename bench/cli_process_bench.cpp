// Whole-process time of the command line: vellumark-cli started, run and
// ended, as a user's script sees it. Without arguments it shows only what
// the start of the process costs; "generate" writes a one-page notice,
// without and with the barcode. Each run uses its own data folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// vellumark-cli beside this benchmark's executable.
std::string CliPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vellumark-cli").string();
}

// Runs the command line with XDG_DATA_HOME set; returns its exit status.
int RunCli(const std::string& dataHome, const std::vector<std::string>& args) {
  std::vector<std::string> env = {"XDG_DATA_HOME=" + dataHome};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CliPath();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

void BM_CliStartOnly(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) RunCli(dir.path().toStdString(), {});
}
BENCHMARK(BM_CliStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliGenerateOnePage(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string home = dir.path().toStdString();
  std::vector<std::string> init = {"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅"};
  if (state.range(0)) init.push_back("--barcode");
  if (RunCli(home, init) != 0) {
    state.SkipWithError("init-profile failed");
    return;
  }
  const std::string request = home + "/notice.json";
  // The register refuses a serial number used before: each run its own.
  int serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string json = R"({"agencyCode": "示政", "serialNumber": ")" + std::to_string(++serial) +
                       R"(", "title": "关于示例工作的通知", "mainRecipients": "各区人民政府",
      "body": "第一段正文。\n第二段正文。", "copies": "30", "barcode": )";
    // With the barcode, a barcode number of its own too (8 characters).
    json += state.range(0) ? R"(true, "barcodeRecord": {"number": "ZX)" + std::to_string(100000 + serial) + "\"}}"
                           : std::string("false}");
    std::ofstream(request) << json;
    state.ResumeTiming();
    if (RunCli(home, {"generate", request, "--out", home + "/out.docx"}) != 0) {
      state.SkipWithError("generate failed");
      return;
    }
  }
}
BENCHMARK(BM_CliGenerateOnePage)->ArgName("barcode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
