/*
 * Exposes a native text canvas to script as the global "BrennTextCanvas". Style, font, baseline,
 * drawing and target-texture calls are forwarded to m_pCanvas, while size() only records numbers
 * in this object. Each forwarding method tolerates a missing canvas: setters and drawing do
 * nothing, and getters return a fallback. Measuring relies on the font held by the canvas's
 * pending text unit, so a font has to be set first.
 */
#include "brenn/JSWrapper/OmsaWrap/JSTextMemoryCanvas.h"

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSMeasureTextInfo.h"
#include "common/util/Log.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/text/JCTextUnitInfo.h"

namespace omsa {

namespace {

// The native memory of the object as the script engine is told of it.
constexpr int kExternalSize = 20480;

}  // namespace

const JSClassInfo JSTextMemoryCanvas::JSCLSINFO = makeJSClassInfo("JSTextMemoryCanvas");

// Reports a flat 20480 bytes for the object, whatever width and height are set later.
JSTextMemoryCanvas::JSTextMemoryCanvas() { AdjustAmountOfExternalAllocatedMemory(kExternalSize); }

void JSTextMemoryCanvas::exportJS() {
    JSCClass<JSTextMemoryCanvas>* binding = JSCClass<JSTextMemoryCanvas>::getInstance();
    binding->addProperty("fillStyle", &JSTextMemoryCanvas::getFillStyle, &JSTextMemoryCanvas::setFillStyle);
    binding->addProperty("font", &JSTextMemoryCanvas::getFontInfo, &JSTextMemoryCanvas::setFontInfo);
    binding->addProperty("textBaseline", &JSTextMemoryCanvas::getTextBaseline, &JSTextMemoryCanvas::setTextBaseline);
    binding->addProperty("width", &JSTextMemoryCanvas::getWidth, &JSTextMemoryCanvas::setWidth);
    binding->addProperty("height", &JSTextMemoryCanvas::getHeight, &JSTextMemoryCanvas::setHeight);
    binding->addProperty("brennImgId", &JSTextMemoryCanvas::getImageId, nullptr);
    // The same setters also back the fillStyle and font properties, so assigning the property and
    // calling the method have the same effect.
    binding->addMethod("setFillStyle", &JSTextMemoryCanvas::setFillStyle);
    binding->addMethod("setFontInfo", &JSTextMemoryCanvas::setFontInfo);
    binding->addMethod("isTextCanvas", &JSTextMemoryCanvas::isTextCanvas);
    binding->addMethod("measureText", &JSTextMemoryCanvas::measureText);
    binding->addMethod("fillText", &JSTextMemoryCanvas::fillText);
    binding->addMethod("setTargetTextureID", &JSTextMemoryCanvas::setTargetTextureID);
    binding->addMethod("size", &JSTextMemoryCanvas::size);
    // Binds this existing instance, which is why exportJS needs an object here.
    binding->finishToGlobal("BrennTextCanvas", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSTextMemoryCanvas>::reset);
}

std::string JSTextMemoryCanvas::getFillStyle() { return m_pCanvas ? m_pCanvas->getFillStyle() : std::string(); }

void JSTextMemoryCanvas::setFillStyle(const char* style) {
    if (m_pCanvas) m_pCanvas->setFillStyle(style);
}

std::string JSTextMemoryCanvas::getFontInfo() { return m_pCanvas ? m_pCanvas->getFontInfo() : std::string(); }

void JSTextMemoryCanvas::setFontInfo(const char* font) {
    if (m_pCanvas) m_pCanvas->setFontInfo(font);
}

// Without a canvas the answer is "bottom", not the empty string that the style and font getters
// give.
std::string JSTextMemoryCanvas::getTextBaseline() { return m_pCanvas ? m_pCanvas->getTextBaseline() : "bottom"; }

void JSTextMemoryCanvas::setTextBaseline(const char* name) {
    if (m_pCanvas) m_pCanvas->setTextBaseline(name);
}

// Script gets null only when there is no canvas. With a canvas but no pending unit, font or text,
// it still gets a result object, left as its constructor made it, and a warning is logged.
JSValueRef JSTextMemoryCanvas::measureText(const char* text) {
    if (m_pCanvas == nullptr) return JSValueMakeNull(__TlsData::GetCurContext());
    auto* result = new JSMeasureTextInfo();
    const JCTextUnitInfo* unit = m_pCanvas->getPendingUnit();
    if (unit != nullptr && unit->m_pFontInfo != nullptr && text != nullptr) {
        result->measureText(unit->m_pFontInfo, text);
    } else {
        LOGW("JSMemoryCanvas::measureText 没有设置FontInfo");
    }
    // The raw pointer is handed to the script binding, and nothing here deletes it afterwards.
    return JSCClass<JSMeasureTextInfo>::getInstance()->transferObjPtrToJS(result);
}

void JSTextMemoryCanvas::fillText(const char* text, int x, int y) {
    if (m_pCanvas) m_pCanvas->fillText(text, x, y);
}

void JSTextMemoryCanvas::setTargetTextureID(int id) {
    if (m_pCanvas) m_pCanvas->setTargetTextureID(id);
}

// Works without a canvas too: size(256, 64) just sets m_nWidth to 256 and m_nHeight to 64, and
// m_pCanvas is not told.
void JSTextMemoryCanvas::size(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
}

}  // namespace omsa
