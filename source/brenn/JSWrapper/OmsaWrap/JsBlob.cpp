/*
 * Holds one owned block of bytes, its length and a lowercased type; Allocate replaces the block
 * and close drops it.
 */
#include "brenn/JSWrapper/OmsaWrap/JsBlob.h"

#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

const JSClassInfo JsBlob::JSCLSINFO = makeJSClassInfo("JsBlob");

JsBlob::JsBlob() : m_sType(std::make_unique<std::string>("text/plain")) { m_pClassInfo = &JSCLSINFO; }

JsBlob::~JsBlob() = default;

void JsBlob::Allocate(int64_t n) {
    // The old block goes first, so two are never held at once, and a new that throws leaves an
    // empty blob with size 0.
    m_pData.reset();
    m_nSize = 0;
    if (n > 0) {
        m_pData.reset(new char[static_cast<size_t>(n)]);
        m_nSize = n;
    }
}

void JsBlob::SetType(const char* type) {
    m_sType.reset();
    if (type == nullptr || *type == '\0') return;
    auto lowered = std::make_unique<std::string>(type);
    for (char& c : *lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    m_sType = std::move(lowered);
}

void JsBlob::close() {
    m_pData.reset();
    m_nSize = 0;
}

JSValueRef JsBlob::slice(int, int) { return JSValueMakeNull(__TlsData::GetCurContext()); }

}  // namespace omsa
