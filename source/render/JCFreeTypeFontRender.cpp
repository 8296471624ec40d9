/*
 * Measures text in pixels with FreeType, using for each character the first face that has it. A
 * measurement selects a custom face by the font's family name, sets the size, then asks that face
 * and after it the default faces in the order they were opened. The faces, the current face and
 * the size are shared state under one mutex: the entry points that load, remove or measure lock
 * it, while setFont, setFontSize, faceFor and getMetric do not lock and rely on the caller. The
 * current face is a bare pointer into the custom faces, so it is cleared before its record goes.
 */
#include "JCFreeTypeFontRender.h"

#include <algorithm>
#include <cstring>

#include "JCFontInfo.h"
#include "JCIOSFTInterface.h"
#include "util/JCCommonMethod.h"
#include "util/Log.h"

namespace omsa {

namespace {

// The most characters measureText decodes before it hands the text to measureTexts.
constexpr int kMeasureUnits = 8;

// The outline adds at most this many pixels on each side.
int borderPad(const JCFontInfo* font) { return 2 * std::min<int>(font->m_nBorderSize, 4); }

}  // namespace

JCFreeTypeFontRender::JCFreeTypeFontRender() {
    if (FT_Init_FreeType(&m_pLibrary) != 0) {
        LOGE("JCFreeTypeFontRender FT_Init_FreeType failed");
        // A null library marks the failed start: openFace then refuses each file and buffer it is
        // given.
        m_pLibrary = nullptr;
    }
}

JCFreeTypeFontRender::~JCFreeTypeFontRender() {
    // FT_Done_FreeType discards the faces still open in the library, so the records have to go
    // first; the other way round they would hold handles to freed faces.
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
    FT_Face face = nullptr;
    if (m_pLibrary == nullptr || path == nullptr || FT_New_Face(m_pLibrary, path, 0, &face) != 0) return nullptr;
    // faceFor looks characters up by their Unicode value, so the face has to use its Unicode map.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::make_unique<FTFaceRecord>(face, nullptr);
}

std::unique_ptr<JCFreeTypeFontRender::FTFaceRecord> JCFreeTypeFontRender::openFace(const char* bytes, int length) {
    if (m_pLibrary == nullptr || bytes == nullptr || length <= 0) return nullptr;
    // FT_New_Memory_Face copies nothing and reads from the buffer for as long as the face lives.
    // The bytes are copied here and the record keeps the copy beside the face, so the caller's
    // buffer is not needed after the call.
    auto copy = std::make_unique<char[]>(static_cast<size_t>(length));
    std::memcpy(copy.get(), bytes, static_cast<size_t>(length));
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m_pLibrary, reinterpret_cast<const FT_Byte*>(copy.get()), length, 0, &face) != 0) {
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::make_unique<FTFaceRecord>(face, std::move(copy));
}

void JCFreeTypeFontRender::applyCurrentSize(FTFaceRecord& record) {
    // Both values are zero while no size is held; the face then gets its size from the next
    // setFontSize that brings a new one.
    if (m_nCharWidth == 0 && m_nCharHeight == 0) return;
    FT_Set_Char_Size(record.m_pFace, m_nCharWidth, m_nCharHeight, m_nResolutionX, m_nResolutionY);
}

// ---- Default faces ----

bool JCFreeTypeFontRender::initDefaultFont(const char* paths) {
    std::lock_guard<std::mutex> hold(m_kLock);
    // Once default faces are present this overload keeps them and does not look at paths; the
    // overload that takes bytes replaces them.
    if (!m_vDefaultFaces.empty()) return true;
    if (paths == nullptr || paths[0] == '\0') {
        if (m_pIOSFTInterface == nullptr) return false;
        // Without paths the platform names a font file. If that cannot be opened, the platform is
        // asked to write one and the path it returns is tried; an empty path counts as failure.
        std::unique_ptr<FTFaceRecord> face = openFace(m_pIOSFTInterface->getIOSFontTTFPath().c_str());
        if (!face) {
            const std::string written = m_pIOSFTInterface->writeIOSFontTTF();
            if (!written.empty()) face = openFace(written.c_str());
        }
        if (!face) return false;
        applyCurrentSize(*face);
        m_vDefaultFaces.push_back(std::move(face));
        return true;
    }
    // Split in a writable copy, as paths is const. For "a.ttf|b.ttf" the faces are opened in that
    // order, so faceFor asks a.ttf before b.ttf.
    std::string list(paths);
    std::vector<char*> files;
    splitString(files, list.data(), '|');
    for (char* file : files) {
        std::unique_ptr<FTFaceRecord> face = openFace(file);
        if (!face) return false;
        applyCurrentSize(*face);
        m_vDefaultFaces.push_back(std::move(face));
    }
    return true;
}

bool JCFreeTypeFontRender::initDefaultFont(char* bytes, int length) {
    std::lock_guard<std::mutex> hold(m_kLock);
    // Opened before the old faces go, so that bytes that are no font lose nothing.
    std::unique_ptr<FTFaceRecord> face = openFace(bytes, length);
    if (!face) return false;
    applyCurrentSize(*face);
    // The current face points only at custom faces, so it stays valid when the defaults are
    // replaced.
    m_vDefaultFaces.clear();
    m_vDefaultFaces.push_back(std::move(face));
    return true;
}

// ---- Custom faces ----

void JCFreeTypeFontRender::forgetIfCurrent(const FTFaceRecord* record) {
    if (m_pCurrentFace == record) m_pCurrentFace = nullptr;
}

void JCFreeTypeFontRender::registerCustomFace(const std::string& name, std::unique_ptr<FTFaceRecord> record) {
    // For a new name the slot starts out null. For a known name the assignment destroys the old
    // record, so the current face has to let go of it first; the new face is used once setFont
    // asks for the name.
    std::unique_ptr<FTFaceRecord>& slot = m_kCustomFaces[name];
    forgetIfCurrent(slot.get());
    slot = std::move(record);
}

bool JCFreeTypeFontRender::setFontFaceFromUrl(const char* name, const char* path) {
    if (name == nullptr) return false;
    std::lock_guard<std::mutex> hold(m_kLock);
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
    // Has to come before the erase, which destroys the record.
    forgetIfCurrent(it->second.get());
    m_kCustomFaces.erase(it);
    return true;
}

void JCFreeTypeFontRender::clearCustomFont() {
    std::lock_guard<std::mutex> hold(m_kLock);
    m_pCurrentFace = nullptr;
    m_kCustomFaces.clear();
}

// ---- Selection and size ----

bool JCFreeTypeFontRender::setFont(const char* name) {
    // A null or unregistered name still allows measuring: the current face becomes null and
    // faceFor goes straight to the default faces.
    auto it = name ? m_kCustomFaces.find(name) : m_kCustomFaces.end();
    m_pCurrentFace = it == m_kCustomFaces.end() ? nullptr : it->second.get();
    return m_pCurrentFace != nullptr;
}

void JCFreeTypeFontRender::setFontSize(int width, int height) {
    // FreeType takes sizes in units of 1/64, so 12 becomes 768. The measuring functions pass a
    // height of 0, which FreeType reads as equal to the width.
    const FT_F26Dot6 w = static_cast<FT_F26Dot6>(width) * 64;
    const FT_F26Dot6 h = static_cast<FT_F26Dot6>(height) * 64;
    if (w == m_nCharWidth && h == m_nCharHeight) {
        // An unchanged size does not mean that the current face has it: a custom face registered
        // or selected since the last change was not sized then. The default faces have it already,
        // from that change or from applyCurrentSize.
        if (m_pCurrentFace) FT_Set_Char_Size(m_pCurrentFace->m_pFace, w, h, m_nResolutionX, m_nResolutionY);
        return;
    }
    m_nCharWidth = w;
    m_nCharHeight = h;
    if (m_pCurrentFace) FT_Set_Char_Size(m_pCurrentFace->m_pFace, w, h, m_nResolutionX, m_nResolutionY);
    for (auto& face : m_vDefaultFaces) FT_Set_Char_Size(face->m_pFace, w, h, m_nResolutionX, m_nResolutionY);
}

FT_Face JCFreeTypeFontRender::faceFor(int code) const {
    // Glyph index 0 stands for a missing glyph, so it sends the search on to the next face.
    if (m_pCurrentFace && FT_Get_Char_Index(m_pCurrentFace->m_pFace, static_cast<FT_ULong>(code)) != 0) {
        return m_pCurrentFace->m_pFace;
    }
    for (const auto& face : m_vDefaultFaces) {
        if (FT_Get_Char_Index(face->m_pFace, static_cast<FT_ULong>(code)) != 0) return face->m_pFace;
    }
    return nullptr;
}

// ---- Measuring ----

void JCFreeTypeFontRender::getMetric(int code, int& width, int& height) {
    width = 0;
    height = 0;
    FT_Face face = faceFor(code);
    if (face == nullptr) {
        LOGW("JCFreeTypeFontRender::getMetric Cannot find the specified character in all fonts:%x", code);
        return;
    }
    const FT_Error error = FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(code)),
                                         FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
    if (error == FT_Err_Invalid_Size_Handle) {
        LOGE("JCFreeTypeFontRender::getMetric Not set font size yet");
        return;
    }
    if (error != 0) return;
    FT_GlyphSlot glyph = face->glyph;
    if (glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    // The width runs from the pen position to the right edge of the bitmap: a bitmap_left of 1 and
    // 7 columns give 8. The height belongs to the face, not to the glyph. The descender lies below
    // the baseline and is normally negative, so in units of 1/64 pixel 704 - (-192) = 896 gives
    // 14.
    width = glyph->bitmap_left + static_cast<int>(glyph->bitmap.width);
    height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) / 64);
}

void JCFreeTypeFontRender::measureText(const char* utf8, const JCFontInfo* font, int& width, int& height) {
    if (utf8 == nullptr) {
        width = 0;
        height = 0;
        return;
    }
    unsigned short units[kMeasureUnits + 1];
    const int count = UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>(utf8), units, kMeasureUnits);
    // measureTexts takes the lock itself, and one thread must not lock a std::mutex twice, so this
    // hand-over has to stay ahead of the lock below.
    if (count > 1) {
        measureTexts(utf8, font, width, height);
        return;
    }
    if (count == 0) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    setFont(font->m_sFamily);
    setFontSize(font->m_nFontSize, 0);
    getMetric(units[0], width, height);
    // The pad covers both sides: a border of 3 adds 6 pixels, while a border of 10 is cut to 4 and
    // adds 8.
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
    while (*text != 0) {
        int code = 0;
        text += UTF8ToUnicode(text, &code);
        int w = 0, h = 0;
        getMetric(code, w, h);
        // Each character carries its own pad: with a border of 2, three characters 7 pixels wide
        // give 3 * (7 + 4) = 33. One that no face has adds the pad alone. The height is the
        // largest met, as characters may come from different faces.
        width += w + pad;
        height = std::max(height, h + pad);
    }
}

}  // namespace omsa
