// Labels and text measuring in the system font (stands in for UILabel); see Label.h.
#include "oskit/Label.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "oskit/Font.h"
#include "oskit/TextLayout.h"

namespace oskit {

namespace {

// One face per weight, loaded once; FreeType faces are not thread-safe, so every use
// holds g_faceLock.
std::mutex g_faceLock;
FT_Library g_library = nullptr;
struct LoadedFace {
    std::string file;
    FT_Face face = nullptr;
};
LoadedFace g_faces[2];

FT_Face faceLocked(bool bold) {
    if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0) return nullptr;
    LoadedFace& loaded = g_faces[bold ? 1 : 0];
    const std::string file = Label::fontFile(bold);
    if (loaded.face != nullptr && loaded.file == file) return loaded.face;
    if (loaded.face != nullptr) FT_Done_Face(loaded.face);
    loaded = {file, nullptr};
    if (FT_New_Face(g_library, file.c_str(), 0, &loaded.face) != 0) loaded.face = nullptr;
    return loaded.face;
}

// The face of the font's weight at its size; null when the file cannot be read or the
// size is not positive.
FT_Face sizedFaceLocked(const SystemFont& font) {
    if (!(font.size > 0)) return nullptr;
    FT_Face face = faceLocked(font.bold);
    if (face == nullptr) return nullptr;
    // Sizes in 26.6 fixed point: the point size at 72 dpi is that many pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(font.size * 64)), 72, 72) != 0) return nullptr;
    return face;
}

}  // namespace

std::string Label::fontFile(bool bold) {
    const std::string regular = Font::systemFontFile();
    if (!bold) return regular;
    const std::filesystem::path path(regular);
    const std::filesystem::path boldPath = path.parent_path() / (path.stem().string() + "-Bold" + path.extension().string());
    std::error_code ec;
    return std::filesystem::is_regular_file(boldPath, ec) ? boldPath.string() : regular;
}

bool Label::layOut(const std::string& text, const SystemFont& font, double maxWidth, LaidOutText& out) {
    out = {};
    std::lock_guard<std::mutex> lock(g_faceLock);
    FT_Face face = sizedFaceLocked(font);
    if (face == nullptr) return false;
    out.ascender = static_cast<double>(face->size->metrics.ascender) / 64;
    out.lineHeight = static_cast<double>(face->size->metrics.height) / 64;
    const bool kerning = FT_HAS_KERNING(face);

    out.text = codePoints(text);
    const std::u32string& cps = out.text;
    out.advance.assign(cps.size(), 0);
    std::vector<FT_UInt> glyphs(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        glyphs[i] = FT_Get_Char_Index(face, cps[i]);
        if (cps[i] != U'\n' && FT_Load_Glyph(face, glyphs[i], FT_LOAD_DEFAULT) == 0) {
            out.advance[i] = static_cast<double>(face->glyph->advance.x) / 64;
        }
        if (kerning && i > 0 && cps[i - 1] != U'\n') {
            FT_Vector k{};
            if (FT_Get_Kerning(face, glyphs[i - 1], glyphs[i], FT_KERNING_DEFAULT, &k) == 0) {
                out.advance[i] += static_cast<double>(k.x) / 64;
            }
        }
    }
    out.lines = breakLines(cps, out.advance, maxWidth);
    return true;
}

bool Label::renderGlyph(char32_t cp, const SystemFont& font, GlyphBitmap& out) {
    out = {};
    std::lock_guard<std::mutex> lock(g_faceLock);
    FT_Face face = sizedFaceLocked(font);
    if (face == nullptr) return false;
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;  // nothing to show
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        std::copy_n(bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, out.width, &out.alpha[static_cast<size_t>(y) * out.width]);
    }
    return true;
}

int Label::linesShown() const {
    if (m_sText.empty()) return 0;
    const double all = boundingSize(m_sText, m_kFont, frame().width).height;
    const double one = boundingSize("X", m_kFont, 1e9).height;
    if (one <= 0) return 0;
    const int lines = std::max(1, static_cast<int>(std::lround(all / one)));
    return m_nLines > 0 ? std::min(lines, m_nLines) : lines;
}

Size Label::boundingSize(const std::string& text, const SystemFont& font, double maxWidth) {
    LaidOutText laid;
    if (text.empty() || !layOut(text, font, maxWidth, laid)) return {};
    double widest = 0;
    for (const TextLine& line : laid.lines) widest = std::max(widest, line.width);
    return {std::ceil(widest), std::ceil(static_cast<double>(laid.lines.size()) * laid.lineHeight)};
}

}  // namespace oskit
