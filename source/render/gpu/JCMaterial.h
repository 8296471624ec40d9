#pragma once
// How one batch of 2D geometry is drawn: blend factors, up to two textures, the GPU
// program, the global alpha, the canvas composite mode (blend type) and the colour
// filter, with the uniform block (g_Color, g_Filter, g_TexRange) the programs read. Its
// key hashes what decides whether consecutive draws may share one render group: the
// texture and program references, alpha, blend type and filter values (not the blend
// factors nor the uniform block).
#include <GLES2/gl2.h>

#include <cstdint>

#include "render/gpu/JCMaterialBase.h"

namespace omsa {

class JCGpuProgram;
class JCTexture;

class JCMaterial final : public JCMaterialBase {
public:
    // The uniform block, in the order of the material table's offsets.
    struct ShaderData {
        float g_Color[4] = {};
        float g_Filter[4] = {};
        float g_TexRange[4] = {};
    };

    JCMaterial() = default;
    ~JCMaterial() override = default;
    JCMaterial(const JCMaterial&) = delete;
    JCMaterial& operator=(const JCMaterial&) = delete;

    // The BKDR hash of the key bytes, recomputed when something in them changed.
    unsigned int getKey() override;
    // Whether the other is a material with the same key bytes; equal hashes of
    // different bytes are not equal keys.
    bool keyEquals(JCMaterialBase& other) override;
    // The process-wide table of the uniform block: "g_Color" at 0, "g_TexRange" at 32,
    // "g_Filter" at 16, four floats each.
    JCNamedData* getNamedData() override;

    float getAlpha() const { return m_fAlpha; }
    int getBlendType() const { return m_nBlendType; }
    const float* getFilterData() const { return m_fFilter; }
    JCGpuProgram* getShaderProgram() const { return m_pShaderProgram; }
    JCTexture* getTexture(int slot) const { return m_pTextures[slot & 1]; }
    char* getShaderData() { return reinterpret_cast<char*>(&m_kShaderData); }

    void setAlpha(float alpha);
    void setShaderProgram(JCGpuProgram* program);
    // For drawing on the screen; nothing when type is the current one.
    void setBlendType(int type);
    // For drawing into a render target; always applied.
    void setTargetBlendType(int type);
    // Whether a fully transparent source pixel (0, 0, 0, 0) leaves the destination as it
    // was under the blend type, on the screen and in a render target alike: then a draw
    // may skip the parts of a texture that are all zero without changing a pixel.
    static bool keepsDestinationUnderClearSource(int type);
    void setFillColorShaderParam(float alpha, int type);
    void setDrawImageShaderParam(JCTexture* texture, float alpha, int type);
    void setFillImageShaderParam(JCTexture* texture, float alpha, int type, float x0, float y0, float x1, float y1);
    void setDrawFilterImageShaderParam(JCTexture* texture, float alpha, int type, float r, float g, float b, float a);

    GLenum m_nSrcColor = GL_ONE;
    GLenum m_nDstColor = GL_ONE_MINUS_SRC_ALPHA;
    GLenum m_nSrcAlpha = GL_ONE;
    GLenum m_nDstAlpha = GL_ONE;
    ShaderData m_kShaderData;

private:
    bool sameKeyBytes(const JCMaterial& other) const;

    JCTexture* m_pTextures[2] = {nullptr, nullptr};
    JCGpuProgram* m_pShaderProgram = nullptr;
    float m_fAlpha = 1.f;
    int32_t m_nBlendType = -1;
    float m_fFilter[4] = {};
    unsigned int m_nKey = 0;
    uint8_t m_bDirty = 1;
};

}  // namespace omsa
