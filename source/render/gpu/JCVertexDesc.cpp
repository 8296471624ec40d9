/*
 * Builds a packed vertex layout from name and type pairs and finds an attribute in it by a linear
 * search on name or semantic.
 */
#include "render/gpu/JCVertexDesc.h"

#include <cassert>

namespace omsa {

int JCVertexDesc::typeSize(GLenum type) {
    switch (type) {
        case GL_INT:
        case GL_FLOAT:
            return 4;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
            return 8;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
            return 12;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
            return 16;
        default:
            assert(!"a vertex attribute of a type no layout uses");
            return 0;
    }
}

// Each offset is the sum of the sizes before it: GL_FLOAT_VEC2 then GL_FLOAT_VEC4 gives offsets 0
// and 8 and a stride of 24.
JCVertexDesc::JCVertexDesc(std::initializer_list<std::pair<const char*, GLenum>> attributes) {
    int offset = 0;
    for (const auto& [name, type] : attributes) {
        Desc d;
        d.m_nType = static_cast<uint16_t>(type);
        d.m_nOffset = static_cast<uint16_t>(offset);
        d.m_sName = name;
        d.m_nNameLength = static_cast<uint8_t>(d.m_sName.size());
        m_vDescs.push_back(std::move(d));
        offset += typeSize(type);
    }
    // The stride is known only after the last attribute, hence the second pass. It is held in one
    // byte, so a vertex may have at most 255 bytes.
    for (Desc& d : m_vDescs) d.m_nStride = static_cast<uint8_t>(offset);
}

const JCVertexDesc::Desc* JCVertexDesc::getVertexDesc(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const Desc& d : m_vDescs)
        if (d.m_sName == name) return &d;
    return nullptr;
}

const JCVertexDesc::Desc* JCVertexDesc::getVertexDesc(int semantic) const {
    for (const Desc& d : m_vDescs)
        if (d.m_nSemantic == semantic) return &d;
    return nullptr;
}

}  // namespace omsa
