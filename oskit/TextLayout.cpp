/*
 * Decodes UTF-8 into code points and breaks them greedily into lines by their advances. The lines
 * are index ranges into the code points, so the caller keeps the text and needs one advance for
 * each code point. A running width counts spaces, while a line's stored end and width move only
 * when a word is placed, which leaves trailing spaces out.
 */
#include "oskit/TextLayout.h"

namespace oskit {

std::u32string codePoints(const std::string& text) {
    std::u32string out;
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
            // Only the one byte is given up, so decoding resumes at the next: E2 82 at the end of
            // the text gives two U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

// Ideographs, kana, hangul, CJK punctuation and full-width forms.
bool breaksAround(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

}  // namespace

std::vector<TextLine> breakLines(const std::u32string& cps, const std::vector<double>& advance, double maxWidth) {
    std::vector<TextLine> lines(1);
    double lineWidth = 0;  // the line so far, spaces after its last word included
    const auto newLine = [&](size_t begin) {
        lines.push_back({begin, begin, 0});
        lineWidth = 0;
    };
    size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] == U'\n') {
            // A "\n" that ends the text still opens a last, empty line.
            newLine(i + 1);
            ++i;
            continue;
        }
        if (cps[i] == U' ') {
            if (lineWidth + advance[i] > maxWidth && lineWidth > 0) {
                newLine(i + 1);
            } else {
                lineWidth += advance[i];
            }
            ++i;
            continue;
        }
        size_t end = i;
        double word = 0;
        if (breaksAround(cps[i])) {
            word = advance[end++];
        } else {
            while (end < cps.size() && cps[end] != U' ' && cps[end] != U'\n' && !breaksAround(cps[end])) {
                word += advance[end++];
            }
        }
        // With advances of 10 and maxWidth 50, "ab cde" reaches 30 after the space, and 30 + 30 is
        // too wide: the lines are [0,2) of width 20 and [3,6) of width 30.
        if (lineWidth > 0 && lineWidth + word > maxWidth) newLine(i);
        for (; i < end; ++i) {
            // An empty line takes a character however wide, so each line begun here makes
            // progress.
            if (lineWidth > 0 && lineWidth + advance[i] > maxWidth) {
                lines.back().end = i;
                lines.back().width = lineWidth;
                newLine(i);
            }
            lineWidth += advance[i];
        }
        lines.back().end = end;
        lines.back().width = lineWidth;
    }
    return lines;
}

}  // namespace oskit
