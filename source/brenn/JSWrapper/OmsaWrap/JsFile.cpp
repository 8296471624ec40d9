/*
 * Splits the text given to a script's File into a path, a name and a remote or local mark, and
 * exports the class. SetName is plain string work that touches neither disk nor network. The named
 * constructors call it after the default one has set the time and the survey entry. The bytes come
 * later, when JsFileReader fills the inherited blob.
 */
#include "brenn/JSWrapper/OmsaWrap/JsFile.h"

#include <chrono>
#include <cstring>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"

namespace omsa {

namespace {

constexpr const char* kSurveyName = "JsFile";
constexpr int kSurveySize = 301;

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The text begins with prefix, ASCII letters compared in any case.
bool startsWithNoCase(const char* text, const char* prefix) {
    // A text shorter than the prefix stops at its own zero byte, which differs from the prefix's
    // letter. The prefix is not lowered, so it has to be given in lower case.
    for (; *prefix != '\0'; ++text, ++prefix) {
        char a = *text;
        char b = *prefix;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The part after the last '/'.
std::string lastComponent(const std::string& path) {
    // "a/b.txt" gives "b.txt" and "a/" gives an empty string, which SetName turns into no name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The File's record follows the blob's, whose class it extends.
const JSClassInfo JsFile::JSCLSINFO = makeJSClassInfo("JsFile", &JsBlob::JSCLSINFO);

JsFile::JsFile() : m_nLastModified(nowSeconds() * 1000) {
    m_pClassInfo = &JSCLSINFO;
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
}

JsFile::JsFile(const char* name) : JsFile() { SetName(name); }

JsFile::JsFile(const char* name, const char* type) : JsFile() {
    SetName(name);
    SetType(type);
}

JsFile::~JsFile() { JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this); }

void JsFile::RegisterToJS() {
    JSCClass<JsFile>* binding = JSCClass<JsFile>::getInstance();
    binding->addProperty("lastModifiedDate", &JsFile::getLastModifiedDate, nullptr);
    binding->addProperty("name", &JsFile::getName, nullptr);
    binding->addProperty("size", &JsBlob::getSize, nullptr);
    binding->addProperty("type", &JsBlob::getType, nullptr);
    binding->addMethod("close", &JsBlob::close);
    binding->addMethod("slice", &JsBlob::slice);
    binding->addProperty("enableCache", &JsFile::getEnableCache, &JsFile::setEnableCache);
    binding->getConstructors().add(new JSCConstructor1<JsFile, JsName>());
    binding->getConstructors().add(new JSCConstructor2<JsFile, JsName, const char*>());
    binding->m_bIsGlobal = false;
    binding->finishImpl("File");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JsFile>::reset);
}

void JsFile::SetName(const char* name) {
    m_sName.reset();
    if (name == nullptr || *name == '\0') return;
    const size_t length = std::strlen(name);
    if (length >= 8 && (startsWithNoCase(name, "http://") || startsWithNoCase(name, "https://"))) {
        m_nRemote = 1;
        m_sPath = name;
        const std::string beforeQuery = m_sPath.substr(0, m_sPath.find('?'));
        std::string last = lastComponent(beforeQuery);
        if (!last.empty()) m_sName = std::make_unique<std::string>(std::move(last));
        return;
    }
    m_nRemote = 0;
    std::string rest = name;
    if (length >= 8 && startsWithNoCase(name, "file://")) rest.erase(0, 7);
    // A drive-letter path written after a slash: "/C:/x/y.txt".
    if (rest.size() >= 3 && rest[2] == ':') rest.erase(0, 1);
    m_sPath = rest.substr(0, rest.find('?'));
    std::string last = lastComponent(m_sPath);
    if (!last.empty()) m_sName = std::make_unique<std::string>(std::move(last));
}

void JsFile::UpdateTime(int64_t t) {
    if (t == 0) t = nowSeconds();
    m_nLastModified = t * 1000;
}

JSValueRef JsFile::getLastModifiedDate() {
    return __TransferToJs<long long>::ToJsDate(static_cast<long long>(m_nLastModified));
}

}  // namespace omsa
