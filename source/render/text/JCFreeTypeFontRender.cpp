/*
 * Measures text and draws single characters through FreeType. Faces are opened into a list of
 * default faces and a map of custom ones keyed by name. Measuring and drawing take the lock,
 * select a custom face by the font's family, set the size, and then let loadGlyph find a face that
 * has the character and render its glyph into that face's slot; the selection and the size must
 * come before the load. getMetric reads sizes from the slot, while getBitmapData copies the pixels
 * out, so that getTextBitmapData can compose outline and underline without the face.
 */
#include "render/text/JCFreeTypeFontRender.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "render/codecs/BitmapData.h"

#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCIOSFTInterface.h"

namespace omsa {

namespace {

// The most characters measureText decodes before it hands the text to measureTexts.
constexpr int kMeasureUnits = 8;
// The most pixels a glyph bitmap may have: a 4096 x 4096 glyph.
constexpr uint64_t kMaxGlyphPixels = uint64_t{1} << 24;

// The outline adds at most this many pixels on each side; a negative width is none, as
// when drawing.
int borderPad(const JCFontInfo* font) { return 2 * std::clamp<int>(font->m_nBorderSize, 0, 4); }

// A scaled pixel size: ceil(size x scale), held within [0, kMaxDrawSize] (a scale that
// is no number gives 0).
int drawSize(int size, float scale) {
    // Rounded up: 13 at a scale of 1.1 is 14.3 and gives 15.
    const float scaled = std::ceil(static_cast<float>(size) * scale);
    // The negated test also catches NaN, which fails every ordering comparison.
    if (!(scaled > 0.f)) return 0;
    // Compared before the cast, since converting a float beyond the range of int is undefined.
    return scaled >= JCFreeTypeFontRender::kMaxDrawSize ? JCFreeTypeFontRender::kMaxDrawSize
                                                        : static_cast<int>(scaled);
}

// Why FreeType could not open a face, in words.
const char* faceErrorText(FT_Error error) {
    switch (error) {
        case FT_Err_Unknown_File_Format: return "not a format FreeType reads";
        case FT_Err_Invalid_File_Format: return "a damaged font";
        case FT_Err_Invalid_Stream_Operation:
        case FT_Err_Invalid_Stream_Read:
        case FT_Err_Invalid_Stream_Seek: return "too short to be a font, or cut short";
        case FT_Err_Cannot_Open_Resource: return "it cannot be opened";
        case FT_Err_Out_Of_Memory: return "out of memory";
        default: return "FreeType could not open it";
    }
}

// floor(x + 0.5)
int nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// The colour channels of 0x..RRGGBB, in memory order.
struct Rgb {
    explicit Rgb(uint32_t c) : r((c >> 16) & 0xFF), g((c >> 8) & 0xFF), b(c & 0xFF) {}
    unsigned r, g, b;
};

}  // namespace

// The sums of outline coverage need 16 bits: a pixel can gather eight copies of 255, which is
// 2040.
uint16_t JCFreeTypeFontRender::m_pWordBmpBorder[kWordBuffSize * kWordBuffSize];
uint32_t JCFreeTypeFontRender::m_pWordBuff[kWordBuffSize * kWordBuffSize];

JCFreeTypeFontRender::JCFreeTypeFontRender() {
    if (FT_Init_FreeType(&m_pLibrary) != 0) {
        LOGE("JCFreeTypeFontRender FT_Init_FreeType failed");
        // A null library makes both forms of openFace fail, and the destructor skips
        // FT_Done_FreeType.
        m_pLibrary = nullptr;
    }
}

JCFreeTypeFontRender::~JCFreeTypeFontRender() {
    // The records go before the library: FT_Done_FreeType also destroys the faces still open in
    // it, and a record cleared afterwards would hold a dead one.
    m_pCurrentFace = nullptr;
    m_kCustomFaces.clear();
    m_vDefaultFaces.clear();
    if (m_pLibrary) FT_Done_FreeType(m_pLibrary);
}

void JCFreeTypeFontRender::setIOSFTInterface(JCIOSFTInterface* platform) {
    std::lock_guard<std::mutex> hold(m_kLock);
    m_pIOSFTInterface = platform;
}

// ---- Opening faces ----

std::unique_ptr<JCFreeTypeFontRender::FTFaceRecord> JCFreeTypeFontRender::openFace(const char* path) {
    if (m_pLibrary == nullptr || path == nullptr) return nullptr;
    // FreeType says "cannot open" and "not a font" alike with an error code: the file is
    // tried first, so that the line says which.
    if (FILE* file = std::fopen(path, "rb")) {
        std::fclose(file);
    } else {
        LOGE("JCFreeTypeFontRender: cannot open the font file %s: %s", path, std::strerror(errno));
        return nullptr;
    }
    FT_Face face = nullptr;
    if (const FT_Error error = FT_New_Face(m_pLibrary, path, 0, &face); error != 0) {
        LOGE("JCFreeTypeFontRender: the file %s is not a font (%s)", path, faceErrorText(error));
        return nullptr;
    }
    // Characters are looked up by their Unicode value, so that map is chosen; a face without one
    // keeps the map it was opened with.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::make_unique<FTFaceRecord>(face, nullptr);
}

std::unique_ptr<JCFreeTypeFontRender::FTFaceRecord> JCFreeTypeFontRender::openFace(const char* bytes, int length) {
    if (m_pLibrary == nullptr || bytes == nullptr || length <= 0) {
        LOGE("JCFreeTypeFontRender: no font bytes (an empty buffer)");
        return nullptr;
    }
    // FT_New_Memory_Face does not copy its input, which has to live as long as the face. The bytes
    // are therefore copied here and handed to the record together with the face, and the caller
    // may free its own buffer.
    auto copy = std::make_unique<char[]>(static_cast<size_t>(length));
    std::memcpy(copy.get(), bytes, static_cast<size_t>(length));
    FT_Face face = nullptr;
    if (const FT_Error error = FT_New_Memory_Face(m_pLibrary, reinterpret_cast<const FT_Byte*>(copy.get()), length, 0, &face);
        error != 0) {
        LOGE("JCFreeTypeFontRender: the %d bytes given are not a font (%s)", length, faceErrorText(error));
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::make_unique<FTFaceRecord>(face, std::move(copy));
}

void JCFreeTypeFontRender::applyCurrentSize(FTFaceRecord& record) {
    // Both are zero until the first setFontSize, and then there is nothing to apply. Afterwards a
    // newly opened default face has to get the size here, because setFontSize leaves the default
    // faces alone while the size stays the same.
    if (m_nCharWidth == 0 && m_nCharHeight == 0) return;
    FT_Set_Char_Size(record.m_pFace, m_nCharWidth, m_nCharHeight, m_nResolutionX, m_nResolutionY);
}

// ---- Default faces ----

bool JCFreeTypeFontRender::initDefaultFont(const char* paths) {
    std::lock_guard<std::mutex> hold(m_kLock);
    if (!m_vDefaultFaces.empty()) return true;
    if (paths == nullptr || paths[0] == '\0') {
        if (m_pIOSFTInterface == nullptr) return false;
        // The copy is written on first use: one not there yet is no error.
        const std::string copy = m_pIOSFTInterface->getIOSFontTTFPath();
        std::unique_ptr<FTFaceRecord> face = access(copy.c_str(), F_OK) == 0 ? openFace(copy.c_str()) : nullptr;
        // Reached as well when the copy exists but cannot be opened: it is then written again.
        if (!face) {
            const std::string written = m_pIOSFTInterface->writeIOSFontTTF();
            if (!written.empty()) face = openFace(written.c_str());
        }
        if (!face) return false;
        applyCurrentSize(*face);
        m_vDefaultFaces.push_back(std::move(face));
        // The system's fallback fonts draw what the system font lacks; one that cannot be
        // opened is left out.
        for (const std::string& file : m_pIOSFTInterface->getFallbackFontPaths()) {
            std::unique_ptr<FTFaceRecord> fallback = openFace(file.c_str());
            if (!fallback) continue;
            applyCurrentSize(*fallback);
            m_vDefaultFaces.push_back(std::move(fallback));
        }
        // The generation goes up wherever faces are added, replaced or removed; new code that
        // changes them has to raise it too. Here one step covers the system font and its
        // fallbacks, whereas the list below takes one for each file.
        ++m_nFaceGeneration;
        return true;
    }
    std::string list(paths);
    std::vector<char*> files;
    // The order of the files matters: faceFor searches the default faces in the order they were
    // added.
    splitString(files, list.data(), '|');
    for (char* file : files) {
        std::unique_ptr<FTFaceRecord> face = openFace(file);
        if (!face) return false;
        applyCurrentSize(*face);
        m_vDefaultFaces.push_back(std::move(face));
        ++m_nFaceGeneration;
    }
    return true;
}

bool JCFreeTypeFontRender::initDefaultFont(char* bytes, int length) {
    std::lock_guard<std::mutex> hold(m_kLock);
    // Opened before the old faces go, so that bytes that are no font lose nothing.
    std::unique_ptr<FTFaceRecord> face = openFace(bytes, length);
    if (!face) return false;
    applyCurrentSize(*face);
    // m_pCurrentFace points at custom faces only, so dropping the default ones cannot leave it
    // dangling.
    m_vDefaultFaces.clear();
    m_vDefaultFaces.push_back(std::move(face));
    ++m_nFaceGeneration;
    return true;
}

// ---- Custom faces ----

void JCFreeTypeFontRender::forgetIfCurrent(const FTFaceRecord* record) {
    // To be called while the record still exists: a current face that outlived its record would be
    // used by the next faceFor or setFontSize.
    if (m_pCurrentFace == record) m_pCurrentFace = nullptr;
}

void JCFreeTypeFontRender::registerCustomFace(const std::string& name, std::unique_ptr<FTFaceRecord> record) {
    std::unique_ptr<FTFaceRecord>& slot = m_kCustomFaces[name];
    // For a new name the slot is empty and this changes nothing; for a known one the assignment
    // below destroys the old record.
    forgetIfCurrent(slot.get());
    slot = std::move(record);
    ++m_nFaceGeneration;
}

bool JCFreeTypeFontRender::setFontFaceFromUrl(const char* name, const char* path) {
    if (name == nullptr) return false;
    std::lock_guard<std::mutex> hold(m_kLock);
    // Opened before the name is touched, so that a file that fails to open leaves the face already
    // registered under it in place.
    std::unique_ptr<FTFaceRecord> face = openFace(path);
    if (!face) return false;
    registerCustomFace(name, std::move(face));
    return true;
}

bool JCFreeTypeFontRender::setFontFaceFromBuffer(const char* name, char* bytes, int length) {
    if (name == nullptr) return false;
    std::lock_guard<std::mutex> hold(m_kLock);
    std::unique_ptr<FTFaceRecord> face = openFace(bytes, length);
    if (!face) return false;
    registerCustomFace(name, std::move(face));
    return true;
}

bool JCFreeTypeFontRender::removeFont(const char* name) {
    if (name == nullptr) return false;
    std::lock_guard<std::mutex> hold(m_kLock);
    auto it = m_kCustomFaces.find(name);
    if (it == m_kCustomFaces.end()) return false;
    forgetIfCurrent(it->second.get());
    m_kCustomFaces.erase(it);
    ++m_nFaceGeneration;
    return true;
}

void JCFreeTypeFontRender::clearCustomFont() {
    std::lock_guard<std::mutex> hold(m_kLock);
    m_pCurrentFace = nullptr;
    m_kCustomFaces.clear();
    ++m_nFaceGeneration;
}

// ---- Selection and size ----

bool JCFreeTypeFontRender::setFont(const char* name) {
    // The caller holds m_kLock. A name that is null or not registered selects no custom face, and
    // the characters then come from the default faces; the measuring and drawing methods rely on
    // this and ignore the result.
    auto it = name ? m_kCustomFaces.find(name) : m_kCustomFaces.end();
    m_pCurrentFace = it == m_kCustomFaces.end() ? nullptr : it->second.get();
    return m_pCurrentFace != nullptr;
}

void JCFreeTypeFontRender::setFontSize(int width, int height) {
    // FreeType takes sizes in 64ths: 16 becomes 1024.
    const FT_F26Dot6 w = static_cast<FT_F26Dot6>(width) * 64;
    const FT_F26Dot6 h = static_cast<FT_F26Dot6>(height) * 64;
    if (w == m_nCharWidth && h == m_nCharHeight) {
        // The default faces already have this size, but setFont may have selected another custom
        // face since the last call, and that one may still have an older size or none.
        if (m_pCurrentFace) FT_Set_Char_Size(m_pCurrentFace->m_pFace, w, h, m_nResolutionX, m_nResolutionY);
        return;
    }
    m_nCharWidth = w;
    m_nCharHeight = h;
    if (m_pCurrentFace) FT_Set_Char_Size(m_pCurrentFace->m_pFace, w, h, m_nResolutionX, m_nResolutionY);
    for (auto& face : m_vDefaultFaces) FT_Set_Char_Size(face->m_pFace, w, h, m_nResolutionX, m_nResolutionY);
}

FT_Face JCFreeTypeFontRender::faceFor(int code) const {
    // Glyph index 0 stands for a missing character. The custom face is asked first, then the
    // default faces in order, so one text may mix glyphs of several faces.
    if (m_pCurrentFace && FT_Get_Char_Index(m_pCurrentFace->m_pFace, static_cast<FT_ULong>(code)) != 0) {
        return m_pCurrentFace->m_pFace;
    }
    for (const auto& face : m_vDefaultFaces) {
        if (FT_Get_Char_Index(face->m_pFace, static_cast<FT_ULong>(code)) != 0) return face->m_pFace;
    }
    return nullptr;
}

// ---- Measuring ----

FT_Face JCFreeTypeFontRender::loadGlyph(int code, const char* caller) {
    // The result is the face whose glyph slot holds the loaded character, or null. The slot
    // belongs to the face and the next load overwrites it, so callers read it before loading again
    // and keep m_kLock until they are done.
    FT_Face face = faceFor(code);
    if (face == nullptr && m_pCurrentFace == nullptr && m_vDefaultFaces.empty()) {
        // Every character of every text would say the same: once is enough.
        if (!std::exchange(m_bToldNoFont, true)) {
            LOGE("JCFreeTypeFontRender: no font is named yet: text is neither measured nor drawn until the script "
                 "names its default font, with brenn.initFreeTypeDefaultFontFromFile(\"\") (the system font), "
                 "brenn.initFreeTypeDefaultFontFromFile(\"/path/font.ttf\") or "
                 "brenn.initFreeTypeDefaultFontFromBuffer(bytes)");
        }
        return nullptr;
    }
    if (face == nullptr) {
        LOGW("JCFreeTypeFontRender::%s Cannot find the specified character in all fonts:%x", caller, code);
        return nullptr;
    }
    // Bitmaps embedded in the font are passed over, so that a face with both kinds is rendered
    // from its outline.
    const FT_Error error =
        FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(code)), FT_LOAD_NO_BITMAP);
    // FreeType reports this when the face has never been given a size.
    if (error == FT_Err_Invalid_Size_Handle) {
        LOGE("JCFreeTypeFontRender::%s Not set font size yet", caller);
        return nullptr;
    }
    if (error != 0) return nullptr;
    FT_GlyphSlot glyph = face->glyph;
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // A broken font can give an outline far larger than any text texture: it keeps
        // its metrics and is not rendered, so it draws as an empty glyph.
        FT_BBox box;
        FT_Outline_Get_CBox(&glyph->outline, &box);
        // The box is in 64ths of a pixel, and the 2 makes up for pixels partly covered at either
        // edge: 640 by 1280 units count as 12 by 22 pixels. The product is taken in 64 bits, since
        // the sides come from the font file.
        const uint64_t w = static_cast<uint64_t>((box.xMax - box.xMin) >> 6) + 2;
        const uint64_t h = static_cast<uint64_t>((box.yMax - box.yMin) >> 6) + 2;
        if (w * h > kMaxGlyphPixels) {
            LOGW("JCFreeTypeFontRender::%s the glyph %x is too large to render and is left empty", caller, code);
            return face;
        }
    }
    // Rendering turns the outline into one byte of coverage for each pixel; a glyph that is a
    // bitmap already needs none.
    if (glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    return face;
}

// The width runs from the origin to the right edge of the bitmap and is not the advance stored in
// the font: a left bearing of 1 and 9 columns give 10. The height is that of the face's line, the
// same for all characters of one face and size.
void JCFreeTypeFontRender::getMetric(int code, int& width, int& height) {
    width = 0;
    height = 0;
    FT_Face face = loadGlyph(code, "getMetric");
    if (face == nullptr) return;
    // A font file is data a script hands over: metrics that make no sense (a bitmap far
    // left of its origin, a descender above the ascender) give 0, never a negative size.
    const int64_t advance = int64_t{face->glyph->bitmap_left} + face->glyph->bitmap.width;
    // In 64ths of a pixel, with the descender negative below the baseline: (960 + 256) / 64 is 19.
    const int64_t lineHeight = (int64_t{face->size->metrics.ascender} - face->size->metrics.descender) / 64;
    width = static_cast<int>(std::clamp<int64_t>(advance, 0, kMaxMetric));
    height = static_cast<int>(std::clamp<int64_t>(lineHeight, 0, kMaxMetric));
}

void JCFreeTypeFontRender::measureText(const char* utf8, const JCFontInfo* font, int& width, int& height) {
    if (utf8 == nullptr) {
        width = 0;
        height = 0;
        return;
    }
    unsigned short units[kMeasureUnits + 1];
    const int count = UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>(utf8), units, kMeasureUnits);
    if (count > 1) {
        // This has to come before the lock: measureTexts takes m_kLock itself, and a std::mutex
        // cannot be locked twice by one thread.
        measureTexts(utf8, font, width, height);
        return;
    }
    if (count == 0) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    setFont(font->m_sFamily);
    // FreeType takes a height of 0 as equal to the width.
    setFontSize(font->m_nFontSize, 0);
    getMetric(units[0], width, height);
    width += borderPad(font);
    height += borderPad(font);
}

void JCFreeTypeFontRender::measureTexts(const char* utf8, const JCFontInfo* font, int& width, int& height) {
    width = 0;
    height = 0;
    if (utf8 == nullptr) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    setFont(font->m_sFamily);
    setFontSize(font->m_nFontSize, 0);
    const int pad = borderPad(font);
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    int64_t sum = 0;
    while (*text != 0) {
        int code = 0;
        text += UTF8ToUnicode(text, &code);
        int w = 0, h = 0;
        getMetric(code, w, h);
        // The padding is added for every character, as each is drawn with an outline of its own:
        // two glyphs 10 wide with a border of 1 give 24. The cap keeps the sum within int for the
        // final cast.
        sum = std::min<int64_t>(sum + w + pad, INT_MAX);
        // Characters may come from different faces, so the tallest line decides.
        height = std::max(height, h + pad);
    }
    width = static_cast<int>(sum);
}

// ---- Drawing ----

void JCFreeTypeFontRender::getBitmapData(int code, GlyphBitmap& glyph) {
    glyph = GlyphBitmap();
    FT_Face face = loadGlyph(code, "getBitmapData");
    if (face == nullptr) return;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Only 8-bit coverage can be copied below. A bitmap without width passes in any mode, because
    // it has no pixels to read and its metrics still count.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return;
    // A glyph without pixels (no width, or no buffer) draws as an empty one.
    const bool empty = bitmap.buffer == nullptr || bitmap.width == 0 || bitmap.rows == 0;
    glyph.m_nWidth = empty ? 0 : static_cast<int>(bitmap.width);
    glyph.m_nRows = empty ? 0 : static_cast<int>(bitmap.rows);
    glyph.m_pCoverage = std::make_unique<unsigned char[]>(static_cast<size_t>(glyph.m_nWidth) * glyph.m_nRows);
    if (!empty) {
        // The top row is where the rows start in memory only when they flow downwards.
        const unsigned char* top =
            bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - (glyph.m_nRows - 1) * bitmap.pitch;
        for (int i = 0; i < glyph.m_nRows; ++i) {
            // The copy is packed: pitch may be larger than the width, or negative, while
            // m_pCoverage has exactly m_nWidth bytes a row.
            std::memcpy(glyph.m_pCoverage.get() + static_cast<size_t>(i) * glyph.m_nWidth, top + i * bitmap.pitch,
                        static_cast<size_t>(glyph.m_nWidth));
        }
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    glyph.m_nLeft = face->glyph->bitmap_left;
    // The same sum as the width in getMetric, so that measured and drawn widths agree at the same
    // size.
    glyph.m_nAdvance = glyph.m_nLeft + glyph.m_nWidth;
    glyph.m_nLineHeight = static_cast<int>((metrics.ascender - metrics.descender) / 64);
    // bitmap_top counts upwards from the baseline and the ascender gives the baseline's distance
    // from the top of the line: with 15 and 12 the glyph starts at row 3.
    glyph.m_nTop = static_cast<int>(metrics.ascender / 64) - face->glyph->bitmap_top;
    // FT_MulFix scales font units to 64ths of a pixel. At least one row is kept, or the line would
    // vanish at small sizes.
    glyph.m_nUnderlineThickness = std::max(1, nearest(FT_MulFix(face->underline_thickness, metrics.y_scale) / 64.0));
    // The position is negative below the baseline, so subtracting moves the line down: an ascender
    // of 15 and a position of -1.6 give 15 + 2, row 17.
    glyph.m_nUnderlineRow =
        nearest(metrics.ascender / 64.0) - nearest(FT_MulFix(face->underline_position, metrics.y_scale) / 64.0);
}

// Draws the first character of utf8. On entry the width and height of bitmap tell how many pixels
// its buffer holds; on success they become the size drawn. When the room is too small the result
// is false and the bitmap is left as it was. A line break succeeds with a size of 0 by 0.
bool JCFreeTypeFontRender::getTextBitmapData(const char* utf8, BitmapData* bitmap, int colour, const JCFontInfo* font,
                                             float scaleX, float scaleY) {
    if (utf8 != nullptr && (utf8[0] == '\r' || utf8[0] == '\n')) {
        bitmap->m_nWidth = 0;
        bitmap->m_nHeight = 0;
        return true;
    }
    // A bitmap without pixels holds nothing.
    const int64_t capacity =
        bitmap->m_pImageData != nullptr ? int64_t{bitmap->m_nWidth} * bitmap->m_nHeight : 0;

    GlyphBitmap glyph;
    unsigned short units[2];
    if (utf8 != nullptr && UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>(utf8), units, 1) > 0) {
        std::lock_guard<std::mutex> hold(m_kLock);
        setFont(font->m_sFamily);
        // Width and height are scaled apart, so unequal scales stretch the glyph.
        setFontSize(drawSize(font->m_nFontSize, scaleX), drawSize(font->m_nFontSize, scaleY));
        getBitmapData(units[0], glyph);
    }
    // A glyph that starts left of its origin is moved to column 0, not cut.
    const int left = std::max(0, glyph.m_nLeft);
    const int top = std::max(0, glyph.m_nTop);
    const int b = std::clamp<int>(font->m_nBorderSize, 0, 4);
    // The larger of the two covers the moved glyph: with a left of -2 and 10 columns the advance
    // is 8, but 10 columns are drawn. The height does the same for glyphs that reach below the
    // line.
    const int width = std::max(glyph.m_nAdvance, left + glyph.m_nWidth) + 2 * b;
    int height = std::max(glyph.m_nLineHeight, top + glyph.m_nRows) + 2 * b;
    // The underline may reach below the line; its rows count before the capacity is
    // checked, so that they are never written past the bitmap.
    const bool underline = font->m_nDecoration == 1;
    // Held at 0 or more, since a negative row would be written before the start of the bitmap.
    const int underlineRow = 2 * b + std::max(0, glyph.m_nUnderlineRow);
    if (underline) height = std::max(height, underlineRow + glyph.m_nUnderlineThickness);
    const int outlineWidth = glyph.m_nWidth + 2 * b;
    const int outlineRows = glyph.m_nRows + 2 * b;
    // The first test compares numbers of pixels, not sides: a 20 by 20 bitmap also takes a drawing
    // of 16 by 25. The second keeps the outline within m_pWordBmpBorder.
    if (capacity < int64_t{width} * height || int64_t{outlineWidth} * outlineRows > kWordBuffSize * kWordBuffSize) {
        LOGW("JCFreeTypeFontRender::getTextBitmapData the buffersize is insufficient.");
        return false;
    }

    auto* pixels = reinterpret_cast<unsigned char*>(bitmap->m_pImageData);
    // A null buffer has a capacity of 0 and gets this far only if width or height is 0, and then
    // the loops below write nothing.
    if (pixels != nullptr) std::memset(pixels, 0, static_cast<size_t>(width) * height * 4);
    // Rows follow one another at the new width, not at the width the bitmap came with, at 4 bytes
    // a pixel.
    auto pixel = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * width + x) * 4; };
    const unsigned char* coverage = glyph.m_pCoverage.get();
    const Rgb text(static_cast<uint32_t>(colour));

    if (b < 1) {
        for (int i = 0; i < glyph.m_nRows; ++i) {
            for (int j = 0; j < glyph.m_nWidth; ++j) {
                const unsigned c = coverage[i * glyph.m_nWidth + j];
                unsigned char* p = pixel(left + j, top + i);
                // The colour is multiplied by the coverage: a red of 200 at coverage 128 is stored
                // as 100.
                p[0] = static_cast<unsigned char>(text.r * c / 255);
                p[1] = static_cast<unsigned char>(text.g * c / 255);
                p[2] = static_cast<unsigned char>(text.b * c / 255);
                p[3] = static_cast<unsigned char>(c);
            }
        }
    } else {
        // The outline: eight copies of the glyph shifted by 0, b and 2b each way (all
        // but the centre one), their coverage summed and capped, in the border colour.
        uint16_t* sum = m_pWordBmpBorder;
        // The buffer still holds the sums of the previous glyph; only the part this outline uses
        // is cleared.
        std::fill(sum, sum + outlineWidth * outlineRows, 0);
        for (int i = 0; i < glyph.m_nRows; ++i) {
            for (int j = 0; j < glyph.m_nWidth; ++j) {
                const uint16_t c = coverage[i * glyph.m_nWidth + j];
                if (c == 0) continue;
                for (int dy = 0; dy <= 2 * b; dy += b) {
                    for (int dx = 0; dx <= 2 * b; dx += b) {
                        // With b = 2 a glyph pixel adds to rows and columns 0, 2 and 4 from its
                        // own place, except to (2, 2), where the glyph itself goes.
                        if (dx != b || dy != b) sum[(i + dy) * outlineWidth + j + dx] += c;
                    }
                }
            }
        }
        const Rgb border(font->m_nBorderColor);
        for (int i = 0; i < outlineRows; ++i) {
            for (int j = 0; j < outlineWidth; ++j) {
                // Overlapping copies add up to more than full coverage, so 510 counts as 255.
                const unsigned a = std::min<unsigned>(sum[i * outlineWidth + j], 255);
                unsigned char* p = pixel(left + j, top + i);
                p[0] = static_cast<unsigned char>(border.r * a / 255);
                p[1] = static_cast<unsigned char>(border.g * a / 255);
                p[2] = static_cast<unsigned char>(border.b * a / 255);
                p[3] = static_cast<unsigned char>(a);
            }
        }
        // The glyph on top, opaque: text and border colour mixed by its coverage.
        for (int i = 0; i < glyph.m_nRows; ++i) {
            for (int j = 0; j < glyph.m_nWidth; ++j) {
                const unsigned c = coverage[i * glyph.m_nWidth + j];
                // Where the glyph has no coverage the outline pixel stays as it is, with its own
                // alpha.
                if (c == 0) continue;
                // Moved in by b, the glyph sits in the middle of the outline.
                unsigned char* p = pixel(left + b + j, top + b + i);
                // The two weights add up to 255: at coverage 128, a text red of 255 over a border
                // red of 0 gives 128.
                p[0] = static_cast<unsigned char>((c * text.r + (255 - c) * border.r) / 255);
                p[1] = static_cast<unsigned char>((c * text.g + (255 - c) * border.g) / 255);
                p[2] = static_cast<unsigned char>((c * text.b + (255 - c) * border.b) / 255);
                p[3] = 255;
            }
        }
    }
    if (underline) {
        const Rgb line(font->m_nDecorationColor);
        const auto alpha = static_cast<unsigned char>(font->m_nDecorationColor >> 24);
        // Drawn last and across the full width, the line replaces the pixels under it and is not
        // blended with them.
        for (int y = underlineRow; y < underlineRow + glyph.m_nUnderlineThickness; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* p = pixel(x, y);
                p[0] = static_cast<unsigned char>(line.r);
                p[1] = static_cast<unsigned char>(line.g);
                p[2] = static_cast<unsigned char>(line.b);
                p[3] = alpha;
            }
        }
    }
    // Set only now, as both held the capacity until here. A caller that uses the bitmap again has
    // to restore them, or the next call sees only the room of this drawing.
    bitmap->m_nWidth = width;
    bitmap->m_nHeight = height;
    bitmap->m_bPremultiplyAlpha = true;
    return true;
}

}  // namespace omsa
