// Measuring a 200-character text of ASCII and CJK characters in a 16-pixel font, with
// DejaVu Sans as the default face:
//   MeasureCached: JCMeasureTextManager::measureText with its cache warm, the script's
//   path: the text split into characters and each size looked up.
//   MeasureFreeType: the reference, JCFreeTypeFontRender::measureTexts on the same
//   text, which loads and renders every glyph.
// Goal: the cached path at least 5 times as fast. DejaVu Sans has no CJK glyphs, so the
// reference finds no face for those and skips their rendering: it is faster than with a
// CJK font, and the ratio measured here understates the cache's gain.
#include <benchmark/benchmark.h>

#include <string>

#include "common/util/Log.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCMeasureTextManager.h"

namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// 200 characters: words of ASCII letters and spaces between runs of CJK characters.
std::string mixedText() {
    const char* const pieces[] = {"Score ", "得分", " level ", "关卡", "Hello ", "世界", " gold ", "金币"};
    std::string text;
    int characters = 0;
    for (int i = 0; characters < 200; ++i) {
        const std::string piece = pieces[i % 8];
        for (size_t at = 0; at < piece.size() && characters < 200;) {
            const size_t length = static_cast<unsigned char>(piece[at]) < 0x80 ? 1 : 3;
            text.append(piece, at, length);
            at += length;
            ++characters;
        }
    }
    return text;
}

struct Fixture {
    Fixture() : text(mixedText()) {
        omsa::g_nDebugLevel = 1;  // errors only: the missing CJK glyphs are warnings
        ready = fonts.initDefaultFont(kSans);
        measure.setFreeTypeFontRender(&fonts);
        font = manager.getFontInfoFromText("16px Arial");
    }
    std::string text;
    omsa::JCFreeTypeFontRender fonts;
    omsa::JCMeasureTextManager measure;
    omsa::JCFontManager manager;
    omsa::JCFontInfo* font = nullptr;
    bool ready = false;
};

void MeasureCached(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("no font file");
        return;
    }
    int width = 0, height = 0;
    f.measure.measureText(f.font, f.text.c_str(), width, height);  // warms the cache
    for (auto _ : state) {
        f.measure.measureText(f.font, f.text.c_str(), width, height);
        benchmark::DoNotOptimize(width + height);
    }
}
BENCHMARK(MeasureCached);

void MeasureFreeType(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("no font file");
        return;
    }
    for (auto _ : state) {
        int width = 0, height = 0;
        f.fonts.measureTexts(f.text.c_str(), f.font, width, height);
        benchmark::DoNotOptimize(width + height);
    }
}
BENCHMARK(MeasureFreeType);

}  // namespace
