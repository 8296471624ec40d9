#pragma once
// A vertex layout: the named attributes of one vertex with their GL types and byte
// offsets, all sharing one stride (the whole vertex's size), and the shader options the
// layout asks for.
#include <GLES2/gl2.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "render/gpu/JCShaderDefine.h"

namespace omsa {

class JCVertexDesc {
public:
    struct Desc {
        uint16_t m_nType = 0;       // GL_FLOAT, GL_INT, GL_FLOAT_VEC2..4 or GL_INT_VEC2..4
        uint16_t m_nOffset = 0;     // byte offset inside the vertex
        uint8_t m_nStride = 0;      // bytes of the whole vertex
        uint8_t m_bNormalized = 0;
        int32_t m_nSemantic = 0;
        uint8_t m_nNameLength = 0;
        std::string m_sName;        // the attribute's name in the shader source
    };

    JCVertexDesc() = default;
    // One attribute per (name, type) pair, back to back in that order. The types are
    // the engine's own fixed lists: any other type is a programming error.
    JCVertexDesc(std::initializer_list<std::pair<const char*, GLenum>> attributes);

    // Bytes of one attribute of the type: 4, 8, 12 or 16.
    static int typeSize(GLenum type);

    // The first attribute of that name (exact, case-sensitive), or null.
    const Desc* getVertexDesc(const char* name) const;
    // The first attribute of that semantic, or null.
    const Desc* getVertexDesc(int semantic) const;

    void addShaderDefine(int64_t bits) { m_kShaderDefine.addShaderDefine(bits); }
    void removeShaderDefine(int64_t bits) { m_kShaderDefine.removeShaderDefine(bits); }

    std::vector<Desc> m_vDescs;
    JCShaderDefine m_kShaderDefine;
};

}  // namespace omsa
