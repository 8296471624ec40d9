/*
 * Carries one text measurement back to the script as an object with a readable width and height.
 * Native code makes the object, has it measure once, and hands it over; both properties are
 * registered without a setter, so a script can only read them.
 */
#include "brenn/JSWrapper/OmsaWrap/JSMeasureTextInfo.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"
#include "common/JCSystemConfig.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCMeasureTextManager.h"

namespace omsa {

const JSClassInfo JSMeasureTextInfo::JSCLSINFO = makeJSClassInfo("JSMeasureTextInfo");

JSMeasureTextInfo::JSMeasureTextInfo() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(8);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSMeasureTextInfo::~JSMeasureTextInfo() { JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this); }

void JSMeasureTextInfo::exportJS() {
    JSCClass<JSMeasureTextInfo>* binding = JSCClass<JSMeasureTextInfo>::getInstance();
    binding->addProperty("width", &JSMeasureTextInfo::GetWidth, nullptr);
    binding->addProperty("height", &JSMeasureTextInfo::GetHeight, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("measureText");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSMeasureTextInfo>::reset);
}

void JSMeasureTextInfo::measureText(const JCFontInfo* font, const std::string& text) {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (font == nullptr || runtime == nullptr) return;
    // On false the function leaves before the height rule below, so a failed call never puts a
    // font-size height beside an old width.
    if (!runtime->measureTextManager().measureText(font, text.c_str(), m_nWidth, m_nHeight)) return;
    // With the mode at 3 and a font whose m_nFontSize is 24, the height becomes 24 whatever was
    // measured; the width stays as measured.
    if (JCSystemConfig::s_nTextBaseLineType.load() == kFontSizeHeightMode) m_nHeight = font->m_nFontSize;
}

}  // namespace omsa
