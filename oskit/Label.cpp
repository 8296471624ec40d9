// Labels and text measuring in the system font (stands in for UILabel); see Label.h.
#include "oskit/Label.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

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

// The chain's faces per weight, loaded once per file; FreeType faces are not thread-safe,
// so every use holds g_faceLock.
std::mutex g_faceLock;
FT_Library g_library = nullptr;
struct LoadedFace {
    std::string file;
    FT_Face face = nullptr;
};
std::vector<LoadedFace> g_faces[2];

// The faces of the weight's chain that could be opened, the Latin one first.
std::vector<FT_Face> facesLocked(bool bold) {
    std::vector<FT_Face> out;
    if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0) return out;
    std::vector<LoadedFace>& loaded = g_faces[bold ? 1 : 0];
    const std::vector<std::string> files = Label::fontFiles(bold);
    bool same = loaded.size() == files.size();
    for (size_t i = 0; same && i < files.size(); ++i) same = loaded[i].file == files[i];
    if (!same) {
        for (LoadedFace& f : loaded) {
            if (f.face != nullptr) FT_Done_Face(f.face);
        }
        loaded.clear();
        for (const std::string& file : files) {
            LoadedFace f{file, nullptr};
            if (FT_New_Face(g_library, file.c_str(), 0, &f.face) != 0) f.face = nullptr;
            loaded.push_back(f);
        }
    }
    for (const LoadedFace& f : loaded) {
        if (f.face != nullptr) out.push_back(f.face);
    }
    return out;
}

// The weight's faces at the font's size; empty when no file can be read or the size is
// not positive. The first is the Latin face, whose line metrics every line takes.
std::vector<FT_Face> sizedFacesLocked(const SystemFont& font) {
    if (!(font.size > 0)) return {};
    std::vector<FT_Face> faces = facesLocked(font.bold);
    // Sizes in 26.6 fixed point: the point size at 72 dpi is that many pixels.
    for (FT_Face face : faces) {
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(font.size * 64)), 72, 72) != 0) return {};
    }
    return faces;
}

// Characters that draw nothing by themselves: no font needs a glyph for them.
bool drawsNothing(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x200B || cp == 0xFEFF; }

// The face that has cp (the first of the chain that does) and its glyph; the Latin face
// and glyph 0, its box for a missing glyph, when none has it.
struct FaceGlyph {
    FT_Face face = nullptr;
    FT_UInt glyph = 0;
    bool fallback = false;  // not the Latin face
};
FaceGlyph faceForLocked(const std::vector<FT_Face>& faces, char32_t cp) {
    for (size_t i = 0; i < faces.size(); ++i) {
        if (const FT_UInt g = FT_Get_Char_Index(faces[i], cp); g != 0) return {faces[i], g, i > 0};
    }
    return {faces.front(), 0, false};
}

// Loads the glyph; a bold text in a fallback face that has no bold file is made bold by
// thickening its outline.
FT_Error loadLocked(const FaceGlyph& fg, bool bold, FT_Int32 flags) {
    const bool embolden = bold && fg.fallback && (fg.face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    FT_Error error = FT_Load_Glyph(fg.face, fg.glyph, embolden ? FT_LOAD_DEFAULT : flags);
    if (error != 0 || !embolden) return error;
    FT_GlyphSlot_Embolden(fg.face->glyph);
    if ((flags & FT_LOAD_RENDER) != 0) error = FT_Render_Glyph(fg.face->glyph, FT_RENDER_MODE_NORMAL);
    return error;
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

std::vector<std::string> Label::fontFiles(bool bold) {
    std::vector<std::string> files = Font::systemFontFiles();
    files.front() = fontFile(bold);
    return files;
}

bool Label::hasGlyph(char32_t cp) {
    if (drawsNothing(cp)) return true;
    std::lock_guard<std::mutex> lock(g_faceLock);
    for (FT_Face face : facesLocked(false)) {
        if (FT_Get_Char_Index(face, cp) != 0) return true;
    }
    return false;
}

namespace {

// For each code point of cps, the index of the run covering it (the last that does), -1
// for none; runs count UTF-16 units.
std::vector<int> runsOf(const std::u32string& cps, const std::vector<TextRun>& runs) {
    std::vector<int> out(cps.size(), -1);
    if (runs.empty()) return out;
    size_t unit = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        for (size_t r = 0; r < runs.size(); ++r) {
            if (unit >= runs[r].location && unit - runs[r].location < runs[r].length) out[i] = static_cast<int>(r);
        }
        unit += cps[i] > 0xFFFF ? 2 : 1;
    }
    return out;
}

}  // namespace

bool Label::layOut(const std::string& text, const SystemFont& font, double maxWidth, LaidOutText& out,
                   const TextStyle& style) {
    out = {};
    out.text = codePoints(text);
    const std::u32string& cps = out.text;
    out.advance.assign(cps.size(), 0);
    out.runOf = runsOf(cps, style.runs);
    const auto fontAt = [&](size_t i) {
        const int r = out.runOf[i];
        return r >= 0 && style.runs[static_cast<size_t>(r)].font ? *style.runs[static_cast<size_t>(r)].font : font;
    };
    // Each font the text uses, laid out in turn: the base font even when runs cover
    // every character, so that an empty text still has its line metrics.
    std::vector<SystemFont> fonts{font};
    for (size_t i = 0; i < cps.size(); ++i) {
        if (std::find(fonts.begin(), fonts.end(), fontAt(i)) == fonts.end()) fonts.push_back(fontAt(i));
    }
    std::lock_guard<std::mutex> lock(g_faceLock);
    for (const SystemFont& f : fonts) {
        const std::vector<FT_Face> faces = sizedFacesLocked(f);
        if (faces.empty()) return false;
        out.ascender = std::max(out.ascender, static_cast<double>(faces.front()->size->metrics.ascender) / 64);
        out.lineHeight = std::max(out.lineHeight, static_cast<double>(faces.front()->size->metrics.height) / 64);
        FaceGlyph previous;
        for (size_t i = 0; i < cps.size(); ++i) {
            if (!(fontAt(i) == f)) {
                previous = {};
                continue;
            }
            const FaceGlyph fg = faceForLocked(faces, cps[i]);
            if (fg.glyph == 0 && !drawsNothing(cps[i])) out.missing.push_back(cps[i]);
            if (cps[i] != U'\n' && loadLocked(fg, f.bold, FT_LOAD_DEFAULT) == 0) {
                out.advance[i] = static_cast<double>(fg.face->glyph->advance.x) / 64;
            }
            // Kerning only between two glyphs of one face and font.
            if (i > 0 && cps[i - 1] != U'\n' && previous.face == fg.face && FT_HAS_KERNING(fg.face)) {
                FT_Vector k{};
                if (FT_Get_Kerning(fg.face, previous.glyph, fg.glyph, FT_KERNING_DEFAULT, &k) == 0) {
                    out.advance[i] += static_cast<double>(k.x) / 64;
                }
            }
            previous = fg;
        }
    }
    out.lineSpacing = std::max(0.0, style.lineSpacing);
    out.lineHeight += out.lineSpacing;
    out.lines = breakLines(cps, out.advance, maxWidth);
    return true;
}

bool Label::renderGlyph(char32_t cp, const SystemFont& font, GlyphBitmap& out) {
    out = {};
    std::lock_guard<std::mutex> lock(g_faceLock);
    const std::vector<FT_Face> faces = sizedFacesLocked(font);
    if (faces.empty()) return false;
    const FaceGlyph fg = faceForLocked(faces, cp);
    if (loadLocked(fg, font.bold, FT_LOAD_RENDER) != 0) return false;
    FT_Face face = fg.face;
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
    LaidOutText laid;
    if (!layOut(m_sText, m_kFont, frame().width, laid, m_kStyle)) return 0;
    const int lines = static_cast<int>(laid.lines.size());
    return m_nLines > 0 ? std::min(lines, m_nLines) : lines;
}

Size Label::boundingSize(const std::string& text, const SystemFont& font, double maxWidth, const TextStyle& style) {
    LaidOutText laid;
    if (text.empty() || !layOut(text, font, maxWidth, laid, style)) return {};
    double widest = 0;
    for (const TextLine& line : laid.lines) widest = std::max(widest, line.width);
    // The spacing goes between lines, not after the last.
    return {std::ceil(widest), std::ceil(static_cast<double>(laid.lines.size()) * laid.lineHeight - laid.lineSpacing)};
}

}  // namespace oskit
