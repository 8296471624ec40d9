#pragma once
// The native half of the script class "measureText": the width and height of a text in
// a font, as the text canvas and the canvas context measure it. A script may construct
// one itself; it then reads 0 and 0. Script thread only.
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JCFontInfo;

class JSMeasureTextInfo : public JsObjBase, public JSObjNode {
public:
    // The memory survey's name and size of the class.
    static constexpr const char* kSurveyName = "measureText";
    static constexpr int kSurveySize = 12;
    // The graphics text-baseline mode under which a measured height is the font size.
    static constexpr int kFontSizeHeightMode = 3;

    JSMeasureTextInfo();
    ~JSMeasureTextInfo() override;

    // Exports the script class "measureText" into the thread's script context.
    static void exportJS();

    // Measures the text in the font with the script runtime's measuring manager. An empty
    // text, no font or no script runtime measures nothing and the sizes stay as they
    // were. Under the graphics text-baseline mode 3 the height is the font's size.
    void measureText(const JCFontInfo* font, const std::string& text);

    // ---- Script members ----
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    static const JSClassInfo JSCLSINFO;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace omsa
