#pragma once
// The script class "BrennInput": a text entry box over the game. Every "BrennInput"
// object drives the platform's one native edit box: each setting is kept in the object
// and posted to the main thread as a numbered edit-box operation of the platform bridge,
// where the last one posted wins. Positions and sizes are in the script's pixels. The object
// that called focus last is the script runtime's current edit box; only it hears of
// what the user types, through its "input" listener, called on the script thread with
// the object as this, once per change.
//
// Reading the value answers the object's own copy while the frame in which the value was
// assigned lasts (the main thread may not have applied it yet), and the native box's
// text afterwards. Script thread only, but for onInput.
#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class JCScriptRuntime;

class JSIOSEditBox : public JsObjBase, public JSObjNode {
public:
    static constexpr const char* kSurveyName = "iOSEditBox";
    static constexpr int kSurveySize = 208;

    JSIOSEditBox();
    // Stops being the current edit box: nothing that the user types later reaches it.
    ~JSIOSEditBox() override;

    // Registers the class "BrennInput"; script thread, once per script context.
    static void exportJS();

    // ---- Properties ----
    int getLeft() const { return m_nLeft; }
    void setLeft(int left);
    int getTop() const { return m_nTop; }
    void setTop(int top);
    int getWidth() const { return m_nWidth; }
    // Stores the width; the native box gets it times the x scale.
    void setWidth(int width);
    int getHeight() const { return m_nHeight; }
    void setHeight(int height);
    float getOpacity() const { return m_fOpacity; }
    // Kept only: the native box has no opacity of its own.
    void setOpacity(float opacity) { m_fOpacity = opacity; }
    std::string getStyle() const { return m_sStyle; }
    // "name:value;..." with left, top, width, height and font-size, in pixels.
    void setStyle(const char* style);
    // Stores the text (null and undefined as empty), posts it and marks the frame; the
    // stored text is the result.
    std::string setValue(JSValueRef value);
    std::string getValue();
    bool getVisible() const { return m_bVisible; }
    void setVisible(bool visible);

    // ---- Methods ----
    // Keeps the function for "input"; other names are ignored.
    void addEventListener(const char* name, JSValueRef function);
    // Becomes the current edit box and focuses the native box (which shows it).
    void focus();
    // Unfocuses (and hides) the native box; no edit box is current afterwards.
    void blur();
    // A colour text such as "#ff0000" (see JCColor::getColorUintFromString).
    void setColor(const char* color);
    // Stores the size; the native box gets it times the x scale.
    void setFontSize(int size);
    void setPos(int x, int y);
    void setSize(int width, int height);
    // Focuses and shows the native box; the position is not used.
    void setCursorPosition(int position);
    // Stores both scales and posts the font size and the size scaled by them.
    void setScale(float scaleX, float scaleY);
    void setMaxLength(int length);
    // Secure entry exactly for "password".
    void setType(const char* type);
    void setNumberOnly(bool on);
    void setRegular(const char* pattern);
    void setFont(const char*) {}
    void setMultiAble(bool on);
    void setForbidEdit(bool on);
    bool getForbidEdit() const { return m_bForbidEdit; }

    // ---- Input ----
    // Any thread (the main thread, when the user changed the text): posts the input
    // event of runtime's current edit box to its script thread, where it runs only while
    // the box lives and is still the current edit box. Nothing for no box.
    static void onInput(JCScriptRuntime& runtime);
    // Script thread: calls the "input" listener with no arguments and this box as this.
    void onInputCallJSFunction();

    static const JSClassInfo JSCLSINFO;

    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    float m_fOpacity = 1.0f;
    // The script frame in which value was last assigned, while that assignment is
    // pending (a read in a later frame ends it). A flag of its own, since the start
    // scripts run in frame 0.
    int m_nValueSetFrame = 0;
    bool m_bValuePending = false;
    int m_nMaxLength = 0;
    int m_nFontSize = 12;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    std::string m_sType = "type";
    std::string m_sStyle;
    std::string m_sValue;
    std::string m_sRegular;
    bool m_bForbidEdit = false;
    bool m_bVisible = false;

private:
    JSLiveToken m_kLiveToken;
    JsObjHandleJSC m_kInputHandle;
};

}  // namespace omsa
