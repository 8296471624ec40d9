/*
 * Connects a script canvas object with its counterpart on the render side and brings results back
 * to it. Creation, size and deletion travel as public records carrying the object's id. In the
 * other direction a result arrives with an id, is looked up in the static map of live contexts,
 * and ends in the callback stored on the context found. Text measuring takes neither path: it is
 * answered at once with a new measurement object. The map has no lock, so construction,
 * destruction and delivery must share the script thread.
 */
#include "brenn/JSWrapper/OmsaWrap/JSOmsaContext.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"
#include "brenn/JSWrapper/OmsaWrap/JSMeasureTextInfo.h"
#include "common/JCMemorySurvey.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/JCPublicCmd.h"

namespace omsa {

std::map<int, JSOmsaContext*> JSOmsaContext::m_sMapContexts;
const JSClassInfo JSOmsaContext::JSCLSINFO = makeJSClassInfo("JSOmsaContext");

JSOmsaContext::JSOmsaContext() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kMemorySize);
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime != nullptr) {
        m_nID = runtime->getDispathGlobalID();
        runtime->appendPublicCmd(JCPublicCmd::createHtml5Context, m_nID);
    }
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kMemorySize, this, 0);
    // Runs without a runtime too; the key is then 0, and a later context with id 0 takes over the
    // entry.
    m_sMapContexts[m_nID] = this;
}

JSOmsaContext::~JSOmsaContext() {
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        runtime->appendPublicDeferredCmd(JCPublicCmd::deleteHtml5Context, m_nID);
    }
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    auto it = m_sMapContexts.find(m_nID);
    // Erases the entry only if it is this object's own. If A and then B were both made with id 0,
    // the map holds B, and destroying A must leave B in place.
    if (it != m_sMapContexts.end() && it->second == this) m_sMapContexts.erase(it);
    m_kGetPixelsHandle.Reset();
    m_kToBase64Handle.Reset();
}

void JSOmsaContext::exportJS() {
    JSCClass<JSOmsaContext>* binding = JSCClass<JSOmsaContext>::getInstance();
    binding->addProperty("brennID", &JSOmsaContext::getID, nullptr);
    binding->addMethod("setSize", &JSOmsaContext::setSize);
    binding->addMethod("measureText", &JSOmsaContext::measureText);
    // Registered under the same script name as the line above: that one takes a font and a text,
    // this one a font alone.
    binding->addMethod("measureText", &JSOmsaContext::measureTextWithoutText);
    binding->addMethod("setGetPixelsCallback", &JSOmsaContext::setGetPixelsCallback);
    binding->addMethod("setToBase64Callback", &JSOmsaContext::setToBase64Callback);
    binding->m_bIsGlobal = false;
    binding->finishImpl("context");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSOmsaContext>::reset);
}

void JSOmsaContext::setSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        runtime->appendPublicCmd(JCPublicCmd::setHtml5CanvasSize, m_nID, static_cast<int32_t>(width),
                                 static_cast<int32_t>(height));
    }
}

// Hands the script an object in every case, so it can read width and height without a null check;
// when something needed is missing, both read 0.
JSValueRef JSOmsaContext::measureText(const char* font, JSValueRef text) {
    auto* result = new JSMeasureTextInfo();
    JSContextRef ctx = __TlsData::GetCurContext();
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    // Undefined and null are turned away before the conversion to characters, so neither can be
    // measured as if it were a text.
    if (font != nullptr && text != nullptr && !JSValueIsUndefined(ctx, text) && !JSValueIsNull(ctx, text) &&
        runtime != nullptr) {
        const JCFontInfo* info = runtime->fontManager().getFontInfoFromText(font);
        if (const char* chars = JsCharToC(text)) result->measureText(info, chars);
    }
    return JSCClass<JSMeasureTextInfo>::getInstance()->transferObjPtrToJS(result);
}

// The font is ignored because there is nothing to measure; the fresh object reads 0 and 0.
JSValueRef JSOmsaContext::measureTextWithoutText(const char*) {
    return JSCClass<JSMeasureTextInfo>::getInstance()->transferObjPtrToJS(new JSMeasureTextInfo());
}

void JSOmsaContext::onGetPixelsCallbackCallJS(const unsigned char* pixels, int byteLength, int width, int height) {
    // Only negative lengths are refused here; a length of 0 goes on and the callback is still
    // called.
    if (!m_kGetPixelsHandle.IsFunction() || pixels == nullptr || byteLength < 0) return;
    JSValueRef buffer = createJSAB(reinterpret_cast<const char*>(pixels), byteLength);
    m_kGetPixelsHandle.Call(buffer, width, height);
}

void JSOmsaContext::onToBase64CallbackCallJS(const char* text) {
    if (!m_kToBase64Handle.IsFunction() || text == nullptr) return;
    m_kToBase64Handle.Call(text);
}

// True means that a live context was found, not that a callback ran: a context without a pixel
// callback also gives true.
bool JSOmsaContext::deliverPixels(int id, const unsigned char* pixels, int byteLength, int width, int height) {
    auto it = m_sMapContexts.find(id);
    if (it == m_sMapContexts.end()) return false;
    it->second->onGetPixelsCallbackCallJS(pixels, byteLength, width, height);
    return true;
}

bool JSOmsaContext::deliverBase64(int id, const char* text) {
    auto it = m_sMapContexts.find(id);
    if (it == m_sMapContexts.end()) return false;
    it->second->onToBase64CallbackCallJS(text);
    return true;
}

}  // namespace omsa
