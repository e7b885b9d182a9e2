// Font discovery at the opening of the settings window: taking the installed
// font list from fontconfig (named, deduplicated and sorted in the user's
// collation), and the two passes of the preference rule over it.
#include <benchmark/benchmark.h>

#include "settings/fonts.h"

static void BM_InstalledFontListFresh(benchmark::State& state) {
  size_t families = 0;
  for (auto _ : state) {
    fonts::ForgetInstalledFontList();
    families = fonts::InstalledFontList().size();
  }
  state.counters["families"] = static_cast<double>(families);
}
BENCHMARK(BM_InstalledFontListFresh)->Unit(benchmark::kMillisecond);

static void BM_PreferenceRuleTwoPasses(benchmark::State& state) {
  // A list the size of a well-stocked Chinese desktop.
  std::vector<std::string> list;
  for (int i = 0; i < 2000; ++i) list.push_back("Font Family " + std::to_string(i));
  for (auto _ : state) {
    fonts::StandardFontNames names;
    fonts::ApplyPreferenceRuleToAll(list, names);
    fonts::ApplyPreferenceRuleToAll(list, names);
    benchmark::DoNotOptimize(names.heiti);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()) * 8);
}
BENCHMARK(BM_PreferenceRuleTwoPasses)->Unit(benchmark::kMicrosecond);
