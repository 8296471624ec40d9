/*
 * Turns a bit mask into define lines by way of a shared registry from bit value to name. Changes
 * to the mask only mark the text stale; calcShaderDefineValue must run before m_sDefineValue is
 * read.
 */
#include "render/gpu/JCShaderDefine.h"

namespace omsa {

std::map<int64_t, std::string> JCShaderDefine::s_vDefineValues;
int32_t JCShaderDefine::s_nMaxLen = 0;

int mylog2(int64_t value) {
    for (int k = 1; k <= 31; ++k)
        if (value == (int64_t{1} << k)) return k;
    return 0;
}

void JCShaderDefine::registShaderDefine(const char* name, int64_t value) {
    // A null name is stored as empty, which yields no line.
    s_vDefineValues[value] = name != nullptr ? name : "";
    const int k = mylog2(value);
    if (k > s_nMaxLen) s_nMaxLen = k;
}

void JCShaderDefine::destory() {
    s_vDefineValues.clear();
    s_nMaxLen = 0;
}

void JCShaderDefine::addShaderDefine(int64_t bits) {
    if ((bits & ~m_nValue) == 0) return;
    m_nValue |= bits;
    m_bDirty = 1;
}

void JCShaderDefine::removeShaderDefine(int64_t bits) {
    // With mask 5, removing 6 changes nothing because bit 1 is missing; removing 4 leaves 1.
    if ((m_nValue & bits) != bits) return;
    m_nValue &= ~bits;
    m_bDirty = 1;
}

void JCShaderDefine::appendShaderDefine(const JCShaderDefine& other) {
    m_nValue |= other.m_nValue;
    m_bDirty = 1;
}

void JCShaderDefine::calcShaderDefineValue() {
    // Names registered after a build do not show until the mask is marked dirty again.
    if (!m_bDirty) return;
    m_sDefineValue.clear();
    // The mask is compared as unsigned, so that a mask with its top bit set still
    // produces the lines of its low bits.
    const uint64_t mask = static_cast<uint64_t>(m_nValue);
    for (int i = 0; i <= s_nMaxLen; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if (mask < bit) break;
        if ((mask & bit) == 0) continue;
        // The lookup adds an empty entry for an unregistered bit, skipped just below.
        const std::string& name = s_vDefineValues[static_cast<int64_t>(bit)];
        if (name.empty()) continue;
        m_sDefineValue += "#define ";
        m_sDefineValue += name;
        m_sDefineValue += "\n";
    }
    m_bDirty = 0;
}

}  // namespace omsa
