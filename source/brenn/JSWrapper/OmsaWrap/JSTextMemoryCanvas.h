#pragma once
// The native half of the script's global "BrennTextCanvas": text drawn into the
// script's own textures. Every member forwards to the renderer's text memory canvas,
// which queues one text unit per target texture for the render thread; without a canvas
// the members do nothing and the texts read "" ("bottom" for the baseline). Its width
// and height are only stored. Script thread only; one instance per script context,
// owned by its global wrapper.
#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"

namespace omsa {

class JCTextMemoryCanvas;

class JSTextMemoryCanvas : public JSObjBaseJSC {
public:
    static constexpr int kDefaultSide = 264;
    // The one image id the script's image code knows the text canvas by.
    static constexpr int kImageId = 1;

    JSTextMemoryCanvas();
    ~JSTextMemoryCanvas() override = default;

    // Registers the members and binds this object as the global "BrennTextCanvas".
    void exportJS();

    // The canvas the members forward to (borrowed; null leaves them without effect).
    void setMemoryCanvas(JCTextMemoryCanvas* canvas) { m_pCanvas = canvas; }
    JCTextMemoryCanvas* getMemoryCanvas() const { return m_pCanvas; }

    // ---- Script members ----
    std::string getFillStyle();
    void setFillStyle(const char* style);
    std::string getFontInfo();
    void setFontInfo(const char* font);
    std::string getTextBaseline();
    void setTextBaseline(const char* name);
    int getWidth() { return m_nWidth; }
    void setWidth(int width) { m_nWidth = width; }
    int getHeight() { return m_nHeight; }
    void setHeight(int height) { m_nHeight = height; }
    int getImageId() { return kImageId; }
    bool isTextCanvas() { return true; }
    // A new "measureText" of the text in the font of the unit being filled. Without such
    // a font (none was set since the last unit was queued) a warning and a result of 0
    // and 0; null without a canvas.
    JSValueRef measureText(const char* text);
    void fillText(const char* text, int x, int y);
    void setTargetTextureID(int id);
    void size(int width, int height);

    static const JSClassInfo JSCLSINFO;

private:
    JCTextMemoryCanvas* m_pCanvas = nullptr;
    int m_nWidth = kDefaultSide;
    int m_nHeight = kDefaultSide;
};

}  // namespace omsa
