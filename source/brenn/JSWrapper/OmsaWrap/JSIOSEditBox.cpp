/*
 * Backs the script's text input objects by mirroring their settings into the platform's single
 * native edit box. Setters store the script's unscaled value first and then post an operation
 * through one helper, so getters and later rescaling work from the stored fields. Text flows both
 * ways: an assigned value is answered locally for the rest of its frame, then read back from the
 * bridge. Typing arrives through onInput, which hops to the script thread and calls the listener
 * of whichever object holds the focus.
 */
#include "brenn/JSWrapper/OmsaWrap/JSIOSEditBox.h"

#include <cstring>
#include <utility>

#include "brenn/JCPlatformBridge.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"
#include "render/geometry/JCColor.h"

namespace omsa {

const JSClassInfo JSIOSEditBox::JSCLSINFO = makeJSClassInfo("JSIOSEditBox");

namespace {

using EditBoxOp = JCPlatformBridge::EditBoxOp;

// One operation of the host's native edit box.
void editBox(EditBoxOp op, int param1 = 0, int param2 = 0, bool flag = false, const char* text = nullptr) {
    platformBridge().editBox(op, param1, param2, flag, text);
}

// A size in script pixels times a scale, truncated.
int scaled(float scale, int value) { return static_cast<int>(scale * static_cast<float>(value)); }

// Answers 0 without a runtime. An assignment and a read then both see frame 0, so the assigned
// text stays the answer.
int currentFrame() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime != nullptr ? runtime->frameCount() : 0;
}

}  // namespace

JSIOSEditBox::JSIOSEditBox() {
    m_pClassInfo = &JSCLSINFO;
    // The survey entry is keyed by this name and address; the destructor must release it with the
    // same pair.
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
}

JSIOSEditBox::~JSIOSEditBox() {
    // Clears only if this object is current, since another box may have taken the focus and must
    // keep it.
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) runtime->clearCurrentEditBoxIf(this);
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
}

void JSIOSEditBox::exportJS() {
    JSCClass<JSIOSEditBox>* binding = JSCClass<JSIOSEditBox>::getInstance();
    // The same setters are bound twice, as property setters here and as methods below, so both
    // script spellings run identical code.
    binding->addProperty("left", &JSIOSEditBox::getLeft, &JSIOSEditBox::setLeft);
    binding->addProperty("top", &JSIOSEditBox::getTop, &JSIOSEditBox::setTop);
    binding->addProperty("width", &JSIOSEditBox::getWidth, &JSIOSEditBox::setWidth);
    binding->addProperty("height", &JSIOSEditBox::getHeight, &JSIOSEditBox::setHeight);
    binding->addProperty("opacity", &JSIOSEditBox::getOpacity, &JSIOSEditBox::setOpacity);
    binding->addProperty("style", &JSIOSEditBox::getStyle, &JSIOSEditBox::setStyle);
    binding->addProperty("value", &JSIOSEditBox::getValue, &JSIOSEditBox::setValue);
    binding->addProperty("visible", &JSIOSEditBox::getVisible, &JSIOSEditBox::setVisible);

    binding->addMethod("addEventListener", &JSIOSEditBox::addEventListener);
    binding->addMethod("setLeft", &JSIOSEditBox::setLeft);
    binding->addMethod("setTop", &JSIOSEditBox::setTop);
    binding->addMethod("setWidth", &JSIOSEditBox::setWidth);
    binding->addMethod("setHeight", &JSIOSEditBox::setHeight);
    binding->addMethod("setOpacity", &JSIOSEditBox::setOpacity);
    binding->addMethod("setValue", &JSIOSEditBox::setValue);
    binding->addMethod("getValue", &JSIOSEditBox::getValue);
    binding->addMethod("setStyle", &JSIOSEditBox::setStyle);
    binding->addMethod("setVisible", &JSIOSEditBox::setVisible);
    binding->addMethod("focus", &JSIOSEditBox::focus);
    binding->addMethod("blur", &JSIOSEditBox::blur);
    binding->addMethod("setColor", &JSIOSEditBox::setColor);
    binding->addMethod("setFontSize", &JSIOSEditBox::setFontSize);
    binding->addMethod("setPos", &JSIOSEditBox::setPos);
    binding->addMethod("setSize", &JSIOSEditBox::setSize);
    binding->addMethod("setCursorPosition", &JSIOSEditBox::setCursorPosition);
    binding->addMethod("setScale", &JSIOSEditBox::setScale);
    binding->addMethod("setMaxLength", &JSIOSEditBox::setMaxLength);
    binding->addMethod("setType", &JSIOSEditBox::setType);
    binding->addMethod("setNumberOnly", &JSIOSEditBox::setNumberOnly);
    binding->addMethod("setRegular", &JSIOSEditBox::setRegular);
    binding->addMethod("setFont", &JSIOSEditBox::setFont);
    binding->addMethod("setMultiAble", &JSIOSEditBox::setMultiAble);
    binding->addMethod("setForbidEdit", &JSIOSEditBox::setForbidEdit);
    binding->addMethod("getForbidEdit", &JSIOSEditBox::getForbidEdit);
    binding->finishImpl("BrennInput");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSIOSEditBox>::reset);
}

// ---- Properties ----

void JSIOSEditBox::setLeft(int left) {
    // Positions are posted as given; only sizes and the font size are multiplied by the scale.
    m_nLeft = left;
    editBox(EditBoxOp::X, left);
}

void JSIOSEditBox::setTop(int top) {
    m_nTop = top;
    editBox(EditBoxOp::Y, top);
}

void JSIOSEditBox::setWidth(int width) {
    m_nWidth = width;
    // Width 101 at scale 1.5 posts 151 (151.5 truncated), while the field keeps 101 for getWidth
    // and later rescaling.
    editBox(EditBoxOp::Width, scaled(m_fScaleX, width));
}

void JSIOSEditBox::setHeight(int height) {
    m_nHeight = height;
    editBox(EditBoxOp::Height, scaled(m_fScaleY, height));
}

void JSIOSEditBox::setStyle(const char* style) {
    m_sStyle = style != nullptr ? style : "";
    // The text is passed on unparsed, so a width or left inside it leaves this object's own fields
    // as they were.
    editBox(EditBoxOp::Style, 0, 0, false, m_sStyle.c_str());
}

std::string JSIOSEditBox::setValue(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (value == nullptr || JSValueIsNull(ctx, value) || JSValueIsUndefined(ctx, value)) {
        m_sValue.clear();
    } else {
        // The conversion may yield null, which must not reach the string assignment.
        const char* text = JsCharToC(value);
        m_sValue = text != nullptr ? text : "";
    }
    editBox(EditBoxOp::Value, 0, 0, false, m_sValue.c_str());
    // The mark is what lets getValue tell a fresh assignment from an old one; both fields have to
    // be set together.
    m_nValueSetFrame = currentFrame();
    m_bValuePending = true;
    return m_sValue;
}

std::string JSIOSEditBox::getValue() {
    const int frame = currentFrame();
    // While the frame of the assignment lasts the main thread may not have applied it:
    // every read in that frame answers the assigned text.
    if (m_bValuePending && m_nValueSetFrame == frame) return m_sValue;
    // An assignment in frame 7 is answered locally in frame 7. A read in frame 8 lands here, drops
    // the mark and asks the bridge, as does each read after it until the next setValue.
    m_bValuePending = false;
    m_nValueSetFrame = 0;
    m_sValue = platformBridge().editBoxValue();
    return m_sValue;
}

void JSIOSEditBox::setVisible(bool visible) {
    m_bVisible = visible;
    editBox(EditBoxOp::Visible, 0, 0, visible);
}

// ---- Methods ----

void JSIOSEditBox::addEventListener(const char* name, JSValueRef function) {
    // The null test must come first, as strcmp needs a real string. The match is exact, so "Input"
    // is ignored.
    if (name == nullptr || std::strcmp(name, "input") != 0) return;
    m_kInputHandle.set(0, this, function);
}

void JSIOSEditBox::focus() {
    // The weak token travels with the raw pointer so that onInput can later tell whether the box
    // still lives.
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) runtime->setCurrentEditBox(this, m_kLiveToken.weak());
    editBox(EditBoxOp::Focus);
}

void JSIOSEditBox::blur() {
    editBox(EditBoxOp::Blur);
    // Unlike the destructor, this clears without comparing: the native box is shared, so blurring
    // through one object leaves no object current.
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) runtime->clearCurrentEditBox();
}

void JSIOSEditBox::setColor(const char* color) {
    editBox(EditBoxOp::Color, static_cast<int>(JCColor::getColorUintFromString(color)));
}

void JSIOSEditBox::setFontSize(int size) {
    m_nFontSize = size;
    // The default size 12 at x scale 1.5 is posted as 18.
    editBox(EditBoxOp::FontSize, scaled(m_fScaleX, size));
}

void JSIOSEditBox::setPos(int x, int y) {
    m_nLeft = x;
    m_nTop = y;
    editBox(EditBoxOp::Position, x, y);
}

void JSIOSEditBox::setSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    editBox(EditBoxOp::Size, scaled(m_fScaleX, width), scaled(m_fScaleY, height));
}

void JSIOSEditBox::setCursorPosition(int position) { editBox(EditBoxOp::CursorPosition, position); }

void JSIOSEditBox::setScale(float scaleX, float scaleY) {
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    // Both posts start from the stored unscaled values, so scales do not compound: width 100 at
    // scale 2 and then 3 gives 200, then 300, not 600.
    editBox(EditBoxOp::FontSize, scaled(scaleX, m_nFontSize));
    editBox(EditBoxOp::Size, scaled(scaleX, m_nWidth), scaled(scaleY, m_nHeight));
}

void JSIOSEditBox::setMaxLength(int length) {
    m_nMaxLength = length;
    editBox(EditBoxOp::MaxLength, length);
}

void JSIOSEditBox::setType(const char* type) {
    m_sType = type != nullptr ? type : "";
    // Other texts, including the empty one stored for null, turn secure entry off again.
    editBox(EditBoxOp::Password, 0, 0, m_sType == "password");
}

void JSIOSEditBox::setNumberOnly(bool on) { editBox(EditBoxOp::NumberOnly, 0, 0, on); }

void JSIOSEditBox::setRegular(const char* pattern) {
    m_sRegular = pattern != nullptr ? pattern : "";
    editBox(EditBoxOp::Regular, 0, 0, false, m_sRegular.c_str());
}

void JSIOSEditBox::setMultiAble(bool on) { editBox(EditBoxOp::MultiLine, 0, 0, on); }

void JSIOSEditBox::setForbidEdit(bool on) {
    m_bForbidEdit = on;
    editBox(EditBoxOp::ForbidEdit, 0, 0, on);
}

// ---- Input ----

void JSIOSEditBox::onInput(JCScriptRuntime& runtime) {
    // Works on a copy of pointer and token; the box itself is not touched on this thread.
    const CurrentEditBox current = runtime.currentEditBox();
    if (current.box == nullptr) return;
    JSIOSEditBox* box = current.box;
    // The lambda holds a raw pointer, so the token check has to happen on the script thread just
    // before it runs: the box may be collected while the task waits.
    runtime.scriptThread().post(whileAlive(current.token, [box] { box->onInputCallJSFunction(); }));
}

void JSIOSEditBox::onInputCallJSFunction() {
    // A box that was blurred (or lost the focus to another) since the change hears no more.
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    // Tests the state now, not at the time of the change: a box blurred and focused again in
    // between still gets the call.
    if (runtime == nullptr || runtime->currentEditBox().box != this) return;
    // A listener that reads the value follows getValue's frame rule, so text assigned earlier in
    // this same frame is answered instead of what was typed.
    m_kInputHandle.Call();
}

}  // namespace omsa
