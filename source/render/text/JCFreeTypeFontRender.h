#pragma once
// The engine's FreeType font renderer: a list of default faces (font files, or the
// platform's system font copied to a file) and faces that scripts register by name from a
// file or from bytes; it measures characters and strings with them and draws one
// character at a time into an RGBA bitmap, optionally outlined and underlined.
//
// One instance, owned by the renderer and shared: the script thread registers fonts and
// measures text, the render thread draws glyphs. One mutex serialises everything that
// touches faces or sizes. FreeType runs at 72 x 72 dpi, so a size of n is n pixels.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace omsa {

class BitmapData;
class JCFontInfo;
class JCIOSFTInterface;

class JCFreeTypeFontRender {
public:
    // A FreeType face and the copy of the bytes it was opened from (none for a face opened
    // from a file); FreeType reads those bytes for as long as the face lives.
    struct FTFaceRecord {
        FTFaceRecord(FT_Face face, std::unique_ptr<char[]> bytes) : m_pFace(face), m_pBytes(std::move(bytes)) {}
        ~FTFaceRecord() { FT_Done_Face(m_pFace); }
        FTFaceRecord(const FTFaceRecord&) = delete;
        FTFaceRecord& operator=(const FTFaceRecord&) = delete;

        FT_Face m_pFace;
        std::unique_ptr<char[]> m_pBytes;
    };

    JCFreeTypeFontRender();
    ~JCFreeTypeFontRender();
    JCFreeTypeFontRender(const JCFreeTypeFontRender&) = delete;
    JCFreeTypeFontRender& operator=(const JCFreeTypeFontRender&) = delete;

    // The platform's system-font source (not owned); set by whoever creates the renderer.
    void setIOSFTInterface(JCIOSFTInterface* platform);

    // ---- Faces; any thread ----
    // Once: does nothing and answers true when default faces exist already. Otherwise opens
    // every file of the '|'-separated list in order as a default face; the first file
    // that cannot be opened ends the call with false, keeping the faces opened before it.
    // An empty (or null) list opens the platform's system-font copy, asking the platform to
    // write it when the file cannot be opened.
    bool initDefaultFont(const char* paths);
    // Makes a face of a copy of the bytes the only default face. Bytes that are no font
    // answer false and leave the default faces as they were.
    bool initDefaultFont(char* bytes, int length);
    // Opens the local file (nothing is downloaded) and registers it under name, in place
    // of the face registered there before; false, changing nothing, when it is no font.
    bool setFontFaceFromUrl(const char* name, const char* path);
    // The same from a copy of the bytes.
    bool setFontFaceFromBuffer(const char* name, char* bytes, int length);
    // Releases the face registered under name; false when there was none.
    bool removeFont(const char* name);
    // Releases every registered face (the renderer's data reset).
    void clearCustomFont();
    // Counts the changes of the faces above: a size measured before a change may differ
    // after it (a character no face had until the default font came).
    uint32_t faceGeneration() const { return m_nFaceGeneration.load(); }

    // ---- Measuring; any thread ----
    // The size of one character of the text in the font: its advance by the line height,
    // both grown by twice the border (at most 4). A text of several characters is measured
    // by measureTexts; an empty one leaves width and height as they are; a null one gives
    // 0 by 0.
    void measureText(const char* utf8, const JCFontInfo* font, int& width, int& height);
    // Every character's advance plus twice the border (at most 4), summed, by the largest
    // line height plus twice the border.
    void measureTexts(const char* utf8, const JCFontInfo* font, int& width, int& height);

    // ---- Drawing; render thread ----
    // The shared glyph bitmap and the outline accumulator hold this many pixels on
    // each side.
    static constexpr int kWordBuffSize = 264;
    // The largest pixel size a glyph is drawn at; larger scaled sizes are drawn at this
    // size, which no bitmap of kWordBuffSize can hold, so that they fail with the buffer
    // warning instead of having FreeType render a glyph of any size.
    static constexpr int kMaxDrawSize = 2048;
    // The largest advance or line height a character measures; a font's metrics beyond it
    // (or below 0) are not believed.
    static constexpr int kMaxMetric = 1 << 16;
    // The kWordBuffSize x kWordBuffSize RGBA pixels (32 bits each) that word resources
    // and the text memory canvas draw glyphs into; render thread only.
    static uint32_t m_pWordBuff[kWordBuffSize * kWordBuffSize];

    // Draws the first character of the text, its size scaled, into bitmap as
    // premultiplied RGBA in rows of the drawn width. On entry bitmap's width and height
    // give its capacity in pixels; on return the drawn size: the advance by the line
    // height, grown by twice the border (at most 4) and down to the underline. colour is
    // 0x..RRGGBB. A line break draws 0 x 0; a drawing larger than the capacity is refused
    // with a warning and false, the pixels untouched.
    bool getTextBitmapData(const char* utf8, BitmapData* bitmap, int colour, const JCFontInfo* font, float scaleX,
                           float scaleY);

    // ---- With the mutex held (inside the operations above) ----
    // Makes the face registered under name the current face; false, leaving only the
    // default faces, when there is none.
    bool setFont(const char* name);
    // Sizes in pixels (a height of 0 is the width). A new size is set on the current face
    // and every default face; the same size again only on the current face.
    void setFontSize(int width, int height);
    // The advance (bitmap left + bitmap width) and line height of one character in the
    // current size; 0 by 0, with a warning, when no face has the character.
    void getMetric(int code, int& width, int& height);

private:
    // One rasterised glyph: its coverage bytes (rows x width) and where it sits.
    struct GlyphBitmap {
        std::unique_ptr<unsigned char[]> m_pCoverage;
        int m_nAdvance = 0;     // bitmap left + bitmap width
        int m_nLineHeight = 0;  // ascender - descender, pixels
        int m_nWidth = 0;
        int m_nRows = 0;
        int m_nLeft = 0;
        int m_nTop = 0;  // from the line top to the glyph top
        int m_nUnderlineThickness = 0;
        int m_nUnderlineRow = 0;  // from the line top
    };

    // Selects the face for code and loads and renders its glyph into the face's slot;
    // null, with the warning or error of caller, when that fails.
    FT_Face loadGlyph(int code, const char* caller);
    // Rasterises code in the current face and size; all zero, with a warning, when no
    // face has the character.
    void getBitmapData(int code, GlyphBitmap& glyph);

    // Opens a face; null, with nothing kept and a log line saying why, when the file is
    // missing or unreadable or the file or bytes are no font.
    std::unique_ptr<FTFaceRecord> openFace(const char* path);
    std::unique_ptr<FTFaceRecord> openFace(const char* bytes, int length);
    // Puts a newly opened default face into the current size, so that it measures at once.
    void applyCurrentSize(FTFaceRecord& record);
    // Replaces the face under name; the current face is forgotten when it is released.
    void registerCustomFace(const std::string& name, std::unique_ptr<FTFaceRecord> record);
    void forgetIfCurrent(const FTFaceRecord* record);
    // The face that draws code: the current face when it has the character, else the
    // first default face that has it; null when none has it.
    FT_Face faceFor(int code) const;

    std::mutex m_kLock;
    FT_Library m_pLibrary = nullptr;
    // The current size in 26.6 fixed point (pixels x 64); 0 until first set.
    FT_F26Dot6 m_nCharWidth = 0;
    FT_F26Dot6 m_nCharHeight = 0;
    FT_UInt m_nResolutionX = 72;
    FT_UInt m_nResolutionY = 72;
    std::vector<std::unique_ptr<FTFaceRecord>> m_vDefaultFaces;
    FTFaceRecord* m_pCurrentFace = nullptr;  // a custom face, not owned
    std::unordered_map<std::string, std::unique_ptr<FTFaceRecord>> m_kCustomFaces;
    JCIOSFTInterface* m_pIOSFTInterface = nullptr;
    // Whether the line saying that no font is named yet was written.
    bool m_bToldNoFont = false;
    std::atomic<uint32_t> m_nFaceGeneration{0};

    // The summed coverage of an outlined glyph's shifted copies; render thread only.
    static uint16_t m_pWordBmpBorder[kWordBuffSize * kWordBuffSize];
};

}  // namespace omsa
