// Page-URL work as the script runtime does it for every new location and resource:
// resolve a relative text against the page URL, then parse the result.
#include <benchmark/benchmark.h>

#include <string>

#include "common/JCUrl.h"
#include "common/util/JCCommonMethod.h"

namespace {

const char* const kRelative[] = {
    "res/atlas/ui.atlas", "../sound/click.ogg?v=3", "/scripts/main.js", "img/./bg/../bg.png",
    "https://cdn.example.com/game/1.2.0/res/map/level1.json?t=1700000000",
};

void BM_JCUrlResolveAndParse(benchmark::State& state) {
    omsa::JCUrl page("http://game.example.com/v1.2/index.js");
    omsa::JCUrl target;
    size_t i = 0;
    for (auto _ : state) {
        std::string absolute = page.resolve(kRelative[i++ % std::size(kRelative)]);
        benchmark::DoNotOptimize(target.parse(absolute.c_str()));
        benchmark::DoNotOptimize(target.m_vPath.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_JCUrlResolveAndParse);

// The resource key of an absolute URL: one parse and a lower-cased rebuild.
void BM_NormalizePath(benchmark::State& state) {
    int protocol = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(omsa::normalizePath("http://Game.Example.com/v1.2/res/Atlas/UI.png?v=3", true, protocol));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_NormalizePath);

}  // namespace
