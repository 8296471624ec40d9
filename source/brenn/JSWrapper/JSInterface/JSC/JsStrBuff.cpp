#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"

#include <cstdint>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

namespace {
// An entry whose array grew above this is given back a fitting one at its next use.
constexpr int kKeepCapacity = 1024;
}  // namespace

std::vector<JsStrBuff> JsStrBuff::jsstrbuffs;
int JsStrBuff::curIdx = 0;

JsStrBuff& JsStrBuff::getAData() {
    if (curIdx >= static_cast<int>(jsstrbuffs.size())) jsstrbuffs.emplace_back();
    return jsstrbuffs[curIdx++];
}

char* JsCharToC(JSStringRef str, size_t* length) {
    if (!str) return nullptr;
    size_t maxSize = JSStringGetMaximumUTF8CStringSize(str);
    if (maxSize < 1 || maxSize > static_cast<size_t>(INT32_MAX - 1)) return nullptr;
    int need = static_cast<int>(maxSize);
    JsStrBuff& entry = JsStrBuff::getAData();
    if (entry.m_nCapacity < need || entry.m_nCapacity > kKeepCapacity || !entry.m_pData) {
        entry.m_pData.reset();
        entry.m_nCapacity = need;
        entry.m_pData = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(need) + 1);
    }
    size_t written = JSStringGetUTF8CString(str, entry.m_pData.get(), static_cast<size_t>(need));
    if (length) *length = written > 0 ? written - 1 : 0;
    return entry.m_pData.get();
}

char* JsCharToC(JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx) return nullptr;
    JSValueRef exception = nullptr;
    JSStringHolder str(JSValueToStringCopy(ctx, value, &exception));
    if (exception || !str) return nullptr;
    return JsCharToC(str.get());
}

void resetJsStrBuf() { JsStrBuff::curIdx = 0; }

}  // namespace omsa
