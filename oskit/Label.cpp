// Labels and text measuring in the system font (stands in for UILabel); see Label.h.
#include "oskit/Label.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "oskit/Font.h"

namespace oskit {

namespace {

// UTF-8 to code points; a byte that starts no valid sequence counts as U+FFFD.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            ok = (d >> 6) == 2;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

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

}  // namespace

std::string Label::fontFile(bool bold) {
    const std::string regular = Font::systemFontFile();
    if (!bold) return regular;
    const std::filesystem::path path(regular);
    const std::filesystem::path boldPath = path.parent_path() / (path.stem().string() + "-Bold" + path.extension().string());
    std::error_code ec;
    return std::filesystem::is_regular_file(boldPath, ec) ? boldPath.string() : regular;
}

Size Label::boundingSize(const std::string& text, const SystemFont& font, double maxWidth) {
    if (text.empty() || !(font.size > 0)) return {};
    std::lock_guard<std::mutex> lock(g_faceLock);
    FT_Face face = faceLocked(font.bold);
    if (face == nullptr) return {};
    // Sizes in 26.6 fixed point: the point size at 72 dpi is that many pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(font.size * 64)), 72, 72) != 0) return {};
    const double lineHeight = static_cast<double>(face->size->metrics.height) / 64;
    const bool kerning = FT_HAS_KERNING(face);

    const std::vector<char32_t> cps = codePoints(text);
    std::vector<double> advance(cps.size());
    std::vector<FT_UInt> glyphs(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        glyphs[i] = FT_Get_Char_Index(face, cps[i]);
        advance[i] = 0;
        if (cps[i] != U'\n' && FT_Load_Glyph(face, glyphs[i], FT_LOAD_DEFAULT) == 0) {
            advance[i] = static_cast<double>(face->glyph->advance.x) / 64;
        }
        if (kerning && i > 0 && cps[i - 1] != U'\n') {
            FT_Vector k{};
            if (FT_Get_Kerning(face, glyphs[i - 1], glyphs[i], FT_KERNING_DEFAULT, &k) == 0) {
                advance[i] += static_cast<double>(k.x) / 64;
            }
        }
    }

    // Greedy breaking: a line takes words while they fit; spaces at a break vanish.
    double widest = 0;
    int lines = 1;
    double lineWidth = 0;
    size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] == U'\n') {
            ++lines;
            lineWidth = 0;
            ++i;
            continue;
        }
        if (cps[i] == U' ') {
            // A space that would overflow ends the line and is not drawn.
            if (lineWidth + advance[i] > maxWidth && lineWidth > 0) {
                ++lines;
                lineWidth = 0;
            } else {
                lineWidth += advance[i];
            }
            ++i;
            continue;
        }
        size_t end = i;
        double word = 0;
        while (end < cps.size() && cps[end] != U' ' && cps[end] != U'\n') word += advance[end++];
        if (lineWidth > 0 && lineWidth + word > maxWidth) {
            ++lines;
            lineWidth = 0;
        }
        for (; i < end; ++i) {
            // A word wider than a line breaks between its characters.
            if (lineWidth > 0 && lineWidth + advance[i] > maxWidth) {
                widest = std::max(widest, lineWidth);
                ++lines;
                lineWidth = 0;
            }
            lineWidth += advance[i];
        }
        widest = std::max(widest, lineWidth);
    }
    return {std::ceil(widest), std::ceil(lines * lineHeight)};
}

}  // namespace oskit
