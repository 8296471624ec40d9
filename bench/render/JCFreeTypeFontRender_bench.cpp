// Text on the glyph path, one character of DejaVu Sans at 16 pixels:
//   Measure: the font renderer's measureText (face choice, size, glyph load and render).
//   Draw/border: getTextBitmapData into a 264 x 264 RGBA bitmap, plain and outlined.
//   FreeTypeLoadRender: the reference, FreeType loading and rendering the same glyph on
//   an open face of the right size — the floor under both.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFreeTypeFontRender.h"

namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSide = 264;

omsa::JCFontInfo fontOf(int size, int border) {
    omsa::JCFontInfo font;
    font.m_nFontSize = static_cast<int16_t>(size);
    font.m_nBorderSize = border;
    font.m_nBorderColor = 0xFF000000u;
    std::strcpy(font.m_sFamily, "none");  // no custom face: the default face draws
    return font;
}

void Measure(benchmark::State& state) {
    omsa::g_nDebugLevel = 1;  // errors only
    omsa::JCFreeTypeFontRender fonts;
    if (!fonts.initDefaultFont(kSans)) {
        state.SkipWithError("no font file");
        return;
    }
    const omsa::JCFontInfo font = fontOf(16, 0);
    for (auto _ : state) {
        int width = 0, height = 0;
        fonts.measureText("W", &font, width, height);
        benchmark::DoNotOptimize(width + height);
    }
}
BENCHMARK(Measure);

void Draw(benchmark::State& state) {
    omsa::g_nDebugLevel = 1;
    omsa::JCFreeTypeFontRender fonts;
    if (!fonts.initDefaultFont(kSans)) {
        state.SkipWithError("no font file");
        return;
    }
    const omsa::JCFontInfo font = fontOf(16, static_cast<int>(state.range(0)));
    std::vector<char> pixels(kSide * kSide * 4);
    for (auto _ : state) {
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = kSide;
        bitmap.m_nHeight = kSide;
        bitmap.m_pImageData = pixels.data();
        if (!fonts.getTextBitmapData("W", &bitmap, 0xFFFFFF, &font, 1.0f, 1.0f)) state.SkipWithError("draw failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(Draw)->ArgName("border")->Arg(0)->Arg(3);

void FreeTypeLoadRender(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kSans, 0, &face) != 0) {
        state.SkipWithError("no font file");
        if (library) FT_Done_FreeType(library);
        return;
    }
    FT_Set_Char_Size(face, 16 * 64, 0, 72, 72);
    const FT_UInt index = FT_Get_Char_Index(face, 'W');
    for (auto _ : state) {
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(FreeTypeLoadRender);

}  // namespace
