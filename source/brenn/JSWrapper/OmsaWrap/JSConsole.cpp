/*
 * Puts one native object behind the script's global console and passes its text to the platform
 * log. The object is built on first request and registered with the memory survey for as long as
 * it lives.
 */
#include "brenn/JSWrapper/OmsaWrap/JSConsole.h"

#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"
#include "common/util/Log.h"

namespace omsa {

namespace {
constexpr const char* kSurveyName = "console";
constexpr int kSurveySize = 4;
}  // namespace

const JSClassInfo JSConsole::JSCLSINFO = makeJSClassInfo("JSConsole");
JSConsole* JSConsole::m_spConsole = nullptr;

JSConsole* JSConsole::GetInstance() {
    if (m_spConsole == nullptr) m_spConsole = new JSConsole();
    return m_spConsole;
}

// The destructor clears the static pointer, so a second call deletes null and does nothing, and
// the next GetInstance builds a new object.
void JSConsole::DelInstance() { delete m_spConsole; }

JSConsole::JSConsole() {
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSConsole::~JSConsole() {
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    m_spConsole = nullptr;
}

void JSConsole::exportJS() {
    JSCClass<JSConsole>* binding = JSCClass<JSConsole>::getInstance();
    binding->addMethod("log", &JSConsole::log);
    binding->finishToGlobal("_console", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSConsole>::reset);
}

void JSConsole::log(int, const char* text) {
    // At level 2 nothing is written, at 3 the line is. A null text logs just the leading space.
    if (debugLevel() > 2) logText(LogLevel::Info, std::string(" ") + (text ? text : ""));
}

}  // namespace omsa
