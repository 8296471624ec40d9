#include "render/gpu/JCMaterial.h"

#include <cstddef>
#include <cstring>
#include <typeinfo>

#include "common/util/JCBKDRHash.h"
#include "common/util/Log.h"
#include "render/gpu/JCNamedData.h"

namespace omsa {

namespace {

struct BlendRow {
    GLenum src;
    GLenum dst;
    // Render-target alpha factors.
    GLenum targetSrcAlpha;
    GLenum targetDstAlpha;
    // The mode's name when it is drawn as source-over with a warning, else null.
    const char* unsupported;
};

// By blend type: the colour factors (on the screen the alpha factors equal them) and
// the alpha factors of a render target.
constexpr BlendRow kBlendRows[] = {
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, nullptr},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, "BLEND_TYPE_SOURCE_ATOP"},
    {GL_DST_ALPHA, GL_ZERO, GL_DST_ALPHA, GL_ZERO, nullptr},
    {GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, nullptr},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, "BLEND_TYPE_DESTINATION_OVER"},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, "BLEND_TYPE_DESTINATION_ATOP"},
    {GL_ZERO, GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA, nullptr},
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ZERO, nullptr},
    {GL_ONE, GL_ONE, GL_ONE, GL_ONE, nullptr},
    {GL_ONE, GL_ZERO, GL_ONE, GL_ONE, nullptr},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, "BLEND_TYPE_XOR"},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, nullptr},
    {GL_ONE, GL_DST_ALPHA, GL_ONE, GL_DST_ALPHA, nullptr},
    {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, nullptr},
    {GL_ONE, GL_ONE, GL_ONE, GL_ONE, nullptr},
    {GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_COLOR, nullptr},
    {GL_ONE, GL_ONE, GL_ONE, GL_ONE, nullptr},
    {GL_ZERO, GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA, nullptr},
};
constexpr int kBlendTypeCount = static_cast<int>(sizeof kBlendRows / sizeof kBlendRows[0]);
// Any other type: source-over, with the render-target alpha of the XOR row.
constexpr BlendRow kOutOfRange = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, nullptr};

const BlendRow& blendRow(int type) { return type >= 0 && type < kBlendTypeCount ? kBlendRows[type] : kOutOfRange; }

// Whether a destination factor is 1 when the source is all zero. A source factor never
// matters then: it multiplies zero.
bool isOneForClearSource(GLenum factor) {
    return factor == GL_ONE || factor == GL_ONE_MINUS_SRC_ALPHA || factor == GL_ONE_MINUS_SRC_COLOR;
}

// Stores value in a field of the key; true when the field's bytes changed. Bytes, since
// the key hashes bytes: 0 and -0 differ there. A pooled material set up as in its last
// use keeps its key and is not hashed again.
template <class T>
bool store(T& field, const T& value) {
    if (std::memcmp(&field, &value, sizeof field) == 0) return false;
    std::memcpy(&field, &value, sizeof field);
    return true;
}

}  // namespace

unsigned int JCMaterial::getKey() {
    if (!m_bDirty) return m_nKey;
    // The key bytes in order: both texture references, the program reference, alpha,
    // blend type and the four filter values.
    unsigned char bytes[sizeof m_pTextures + sizeof m_pShaderProgram + sizeof m_fAlpha + sizeof m_nBlendType +
                        sizeof m_fFilter];
    unsigned char* at = bytes;
    std::memcpy(at, m_pTextures, sizeof m_pTextures);
    at += sizeof m_pTextures;
    std::memcpy(at, &m_pShaderProgram, sizeof m_pShaderProgram);
    at += sizeof m_pShaderProgram;
    std::memcpy(at, &m_fAlpha, sizeof m_fAlpha);
    at += sizeof m_fAlpha;
    std::memcpy(at, &m_nBlendType, sizeof m_nBlendType);
    at += sizeof m_nBlendType;
    std::memcpy(at, m_fFilter, sizeof m_fFilter);
    m_nKey = JCBKDRHash::hashMem(bytes, static_cast<int>(sizeof bytes));
    m_bDirty = 0;
    return m_nKey;
}

bool JCMaterial::sameKeyBytes(const JCMaterial& other) const {
    // Byte by byte, as the key hashes them: 0.0 and -0.0 differ there.
    return std::memcmp(m_pTextures, other.m_pTextures, sizeof m_pTextures) == 0 &&
           m_pShaderProgram == other.m_pShaderProgram &&
           std::memcmp(&m_fAlpha, &other.m_fAlpha, sizeof m_fAlpha) == 0 && m_nBlendType == other.m_nBlendType &&
           std::memcmp(m_fFilter, other.m_fFilter, sizeof m_fFilter) == 0;
}

bool JCMaterial::keyEquals(JCMaterialBase& other) {
    // The bytes decide, not their 31-bit hash: two different byte strings may share a
    // hash, and merging their draws would draw the second with the first's alpha,
    // texture or filter. JCMaterial is final: its exact type is the cheap test.
    if (typeid(other) == typeid(JCMaterial)) return sameKeyBytes(static_cast<const JCMaterial&>(other));
    return JCMaterialBase::keyEquals(other);
}

JCNamedData* JCMaterial::getNamedData() {
    static JCNamedData* table = [] {
        auto* t = new JCNamedData();  // lives until the process ends
        t->add("g_Color", offsetof(ShaderData, g_Color), JCNamedData::kFloat4, 1, 0)
            .add("g_TexRange", offsetof(ShaderData, g_TexRange), JCNamedData::kFloat4, 1, 0)
            .add("g_Filter", offsetof(ShaderData, g_Filter), JCNamedData::kFloat4, 1, 0);
        return t;
    }();
    return table;
}

void JCMaterial::setAlpha(float alpha) {
    if (store(m_fAlpha, alpha)) m_bDirty = 1;
}

void JCMaterial::setShaderProgram(JCGpuProgram* program) {
    if (store(m_pShaderProgram, program)) m_bDirty = 1;
}

void JCMaterial::setBlendType(int type) {
    if (type == m_nBlendType) return;
    m_nBlendType = type;
    const BlendRow& row = blendRow(type);
    if (row.unsupported != nullptr) LOGW("JCMaterial::setBlendType %s Not supported yet", row.unsupported);
    m_nSrcColor = m_nSrcAlpha = row.src;
    m_nDstColor = m_nDstAlpha = row.dst;
    m_bDirty = 1;
}

void JCMaterial::setTargetBlendType(int type) {
    if (store(m_nBlendType, type)) m_bDirty = 1;
    const BlendRow& row = blendRow(type);
    if (row.unsupported != nullptr) LOGW("JCMaterial::setTargetBlendType %s Not supported yet", row.unsupported);
    m_nSrcColor = row.src;
    m_nDstColor = row.dst;
    m_nSrcAlpha = row.targetSrcAlpha;
    m_nDstAlpha = row.targetDstAlpha;
}

bool JCMaterial::keepsDestinationUnderClearSource(int type) {
    const BlendRow& row = blendRow(type);
    // The screen blends colour and alpha with dst; a render target blends its alpha with
    // targetDstAlpha.
    return isOneForClearSource(row.dst) && isOneForClearSource(row.targetDstAlpha);
}

void JCMaterial::setFillColorShaderParam(float alpha, int type) {
    // Both fields are stored, whichever changed.
    const bool textureChanged = store(m_pTextures[0], static_cast<JCTexture*>(nullptr));
    if (store(m_fAlpha, alpha) || textureChanged) m_bDirty = 1;
    setBlendType(type);
}

void JCMaterial::setDrawImageShaderParam(JCTexture* texture, float alpha, int type) {
    const bool textureChanged = store(m_pTextures[0], texture);
    if (store(m_fAlpha, alpha) || textureChanged) m_bDirty = 1;
    setBlendType(type);
}

void JCMaterial::setFillImageShaderParam(JCTexture* texture, float alpha, int type, float x0, float y0, float x1,
                                         float y1) {
    const bool textureChanged = store(m_pTextures[0], texture);
    if (store(m_fAlpha, alpha) || textureChanged) m_bDirty = 1;
    setBlendType(type);
    float* range = m_kShaderData.g_TexRange;
    range[0] = x0;
    range[1] = y0;
    range[2] = x1;
    range[3] = y1;
}

void JCMaterial::setDrawFilterImageShaderParam(JCTexture* texture, float alpha, int type, float r, float g, float b,
                                               float a) {
    const float values[4] = {r, g, b, a};
    const bool textureChanged = store(m_pTextures[0], texture);
    const bool alphaChanged = store(m_fAlpha, alpha);
    if (store(m_fFilter, values) || textureChanged || alphaChanged) m_bDirty = 1;
    setBlendType(type);
    float* filter = m_kShaderData.g_Filter;
    filter[0] = 1.f;
    filter[1] = 1.f - a;
    filter[2] = a / 3.f;
    filter[3] = 0.f;
    float* range = m_kShaderData.g_TexRange;
    range[0] = r;
    range[1] = g;
    range[2] = b;
    range[3] = 0.f;
}

}  // namespace omsa
