// A save of the settings window: 23 key writes into a settings file that
// already holds 50 issuing-authority profiles.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "settings/inifile.h"
#include "settings/profile.h"

static void BM_SaveProfileInto50(benchmark::State& state) {
  QTemporaryDir dir;
  std::string path = dir.filePath("kvx.ini").toStdString();
  IniFile ini(path);
  std::string text;
  for (int p = 0; p < 50; ++p) {
    text += "[profile" + std::to_string(p) + "]\r\n";
    for (const char* key : profile::kSavedKeys) text += std::string(key) + "=value" + std::to_string(p) + "\r\n";
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  int round = 0;
  for (auto _ : state) {
    std::string section = "profile" + std::to_string(round++ % 50);
    for (const char* key : profile::kSavedKeys) ini.WriteString(section, key, "new" + std::to_string(round));
    ini.WriteString("kvx", "fwjg", section);
  }
  state.SetItemsProcessed(state.iterations() * 23);
}
BENCHMARK(BM_SaveProfileInto50)->Unit(benchmark::kMillisecond);
