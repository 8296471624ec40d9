#include "render/gpu/JCRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCMesh.h"
#include "render/gpu/JCNamedData.h"
#include "render/gpu/JCRenderGroupData.h"
#include "render/gpu/JCVertexDesc.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

int32_t gnMaxVertAttrib = 0;
std::atomic<int32_t> JCRenderer::s_nGLCaps{0};

void omsa_glUniformMatrix2fv(GLint location, GLsizei count, const GLfloat* data) {
    glUniformMatrix2fv(location, count, GL_FALSE, data);
}
void omsa_glUniformMatrix3fv(GLint location, GLsizei count, const GLfloat* data) {
    glUniformMatrix3fv(location, count, GL_FALSE, data);
}
void omsa_glUniformMatrix4fv(GLint location, GLsizei count, const GLfloat* data) {
    glUniformMatrix4fv(location, count, GL_FALSE, data);
}

namespace {

constexpr int kNameBufferSize = 64;

const char* glText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

// The unit named by the digit right after prefix, or -1 when the name does not start
// with the prefix followed by a digit.
int unitAfterPrefix(const char* name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0) return -1;
    const char c = name[n];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

struct UniformSetter {
    JCShaderLink_Uniform::Setter setter;
    int elementBytes;
};

// The setter of a float uniform type and the bytes of one element; no setter for any
// other type.
UniformSetter floatSetter(GLenum type) {
    switch (type) {
        case GL_FLOAT: return {glUniform1fv, 4};
        case GL_FLOAT_VEC2: return {glUniform2fv, 8};
        case GL_FLOAT_VEC3: return {glUniform3fv, 12};
        case GL_FLOAT_VEC4: return {glUniform4fv, 16};
        case GL_FLOAT_MAT2: return {omsa_glUniformMatrix2fv, 16};
        case GL_FLOAT_MAT3: return {omsa_glUniformMatrix3fv, 36};
        case GL_FLOAT_MAT4: return {omsa_glUniformMatrix4fv, 64};
        default: return {nullptr, 0};
    }
}

}  // namespace

void JCRenderer::init() {
    const char* version = glText(GL_VERSION);
    LOGI("OpenGL ES version [%s]", version != nullptr ? version : "");
    int32_t caps = 0;
    if (const char* extensions = glText(GL_EXTENSIONS)) {
        if (std::strstr(extensions, "GL_IMG_texture_compression_pvrtc") != nullptr) caps |= kGLCapsPVRTC;
        // Mesa grants ES 3 to a context asked for ES 2 only; such a context keeps the
        // power-of-two rule, as on an ES 2 device.
        if (version != nullptr && std::strstr(version, "OpenGL ES 3.") != nullptr &&
            oskit::GlView::currentApiVersion() != 2)
            caps |= kGLCapsES3;
    }
    s_nGLCaps = caps;
    GLint maxAttribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
    gnMaxVertAttrib = maxAttribs;
    LOGI("INFO:gles 支持的最大顶点属性个数=%d", maxAttribs);
}

bool JCRenderer::link_shader_vertex(JCShaderLink_Vertex& link, const JCVertexDesc* layout, JCGpuProgram* program) {
    const GLuint name = program != nullptr ? program->getGpuProgram() : 0;
    if (name < 1) return false;
    link.m_nProgram = name;
    link.m_vAttribs.clear();
    link.m_nLocationMask = 0;
    GLint count = 0;
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char attribName[kNameBufferSize] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(name, static_cast<GLuint>(i), kNameBufferSize, &length, &size, &type, attribName);
        const GLint location = glGetAttribLocation(name, attribName);
        const JCVertexDesc::Desc* desc = layout != nullptr ? layout->getVertexDesc(attribName) : nullptr;
        if (desc == nullptr || location < 0) continue;
        JCShaderLink_Vertex::AttribInfo info;
        switch (desc->m_nType) {
            case GL_FLOAT: info.m_nComponents = 1; break;
            case GL_FLOAT_VEC2: info.m_nComponents = 2; break;
            case GL_FLOAT_VEC3: info.m_nComponents = 3; break;
            case GL_FLOAT_VEC4: info.m_nComponents = 4; break;
            case GL_INT: info.m_nComponents = 1; info.m_nComponentType = GL_INT; break;
            case GL_INT_VEC2: info.m_nComponents = 2; info.m_nComponentType = GL_INT; break;
            case GL_INT_VEC3: info.m_nComponents = 3; info.m_nComponentType = GL_INT; break;
            case GL_INT_VEC4: info.m_nComponents = 4; info.m_nComponentType = GL_INT; break;
            default: continue;
        }
        info.m_bNormalized = desc->m_bNormalized;
        info.m_nLocation = location;
        info.m_nOffset = desc->m_nOffset;
        info.m_nStride = desc->m_nStride;
        link.m_vAttribs.push_back(info);
        if (location < 32) link.m_nLocationMask |= 1u << location;
    }
    return true;
}

bool JCRenderer::link_shader_uniformdata(JCShaderLink_Uniform& link, JCGpuProgram* program, JCNamedData** tables,
                                         int tableCount) {
    const GLuint name = program != nullptr ? program->getGpuProgram() : 0;
    if (name < 1) return false;
    link.m_nProgram = name;
    link.m_v2DSamplers.clear();
    link.m_vCubeSamplers.clear();
    link.m_vBindings.clear();
    GLint count = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
    if (count >= 1 && (tables == nullptr || tableCount == 0)) {
        LOGW("JCRenderer::link_shader_uniformdata renderer::bindShaderFetch 出错。没有设置p_pNameData");
        return false;
    }
    int samplers2D = 0;
    int samplersCube = 0;
    for (GLint i = 0; i < count; ++i) {
        char uniformName[kNameBufferSize] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(name, static_cast<GLuint>(i), kNameBufferSize, &length, &size, &type, uniformName);
        const GLint location = glGetUniformLocation(name, uniformName);
        // An array is reported as its first element; the tables name the whole array.
        if (length > 4 && std::strcmp(uniformName + length - 3, "[0]") == 0) uniformName[length - 3] = '\0';

        if (type == GL_SAMPLER_2D) {
            const int unit = unitAfterPrefix(uniformName, JCGpuProgram::shader_SamplerPre);
            link.m_v2DSamplers.emplace_back(location, unit >= 0 ? unit : samplers2D);
            ++samplers2D;
            continue;
        }
        if (type == GL_SAMPLER_CUBE) {
            const int unit = unitAfterPrefix(uniformName, JCGpuProgram::shader_CubeSamplerPre);
            link.m_vCubeSamplers.emplace_back(location, unit >= 0 ? unit : samplersCube);
            ++samplersCube;
            continue;
        }
        const UniformSetter setter = floatSetter(type);
        if (setter.setter == nullptr) continue;
        for (int t = 0; t < tableCount; ++t) {
            if (tables[t] == nullptr) continue;
            const int entry = tables[t]->get(uniformName);
            if (entry < 0) continue;
            const JCNamedData::dataDesc& desc = tables[t]->at(entry);
            // Never more elements than the entry's value holds, so that a program that
            // declares a longer array, or a wider type, than the table describes cannot
            // make the draw read past the value.
            const GLint fits = static_cast<GLint>(desc.m_nSize / static_cast<uint32_t>(setter.elementBytes));
            const GLint elements = size < fits ? size : fits;
            if (elements >= 1)
                link.m_vBindings.push_back({t, setter.setter, location, elements, desc.m_nDataOffset});
            break;
        }
    }
    return true;
}

bool JCRenderer::link_shader_vertex_uniformdata(JCShaderLink_Vertex& vertexLink, const JCVertexDesc* layout,
                                                JCShaderLink_Uniform& uniformLink, JCGpuProgram* program,
                                                JCNamedData** tables, int tableCount) {
    if (!link_shader_vertex(vertexLink, layout, program)) return false;
    return link_shader_uniformdata(uniformLink, program, tables, tableCount);
}

namespace {
// What renderMeshKeepBindings left bound on this thread's GL context: a program, the
// texture units that got a texture, the unit made active last and both buffers.
struct HeldBindings {
    bool held = false;
    uint32_t units = 0;
    GLint lastUnit = -1;
};
thread_local HeldBindings s_tls_heldBindings;

// Indices and vertices drawn on this thread's context since its last flush.
thread_local int s_tls_elementsSinceFlush = 0;

void countDrawn(int elements) {
    s_tls_elementsSinceFlush += elements;
    if (s_tls_elementsSinceFlush < JCRenderer::kFlushAfterElements) return;
    glFlush();
    s_tls_elementsSinceFlush = 0;
}
}  // namespace

void JCRenderer::frameDrawn() { s_tls_elementsSinceFlush = 0; }

void JCRenderer::renderMesh(JCMesh* mesh, JCRenderGroupData* group, char** valueBlocks, int blockCount) {
    if (mesh == nullptr || group == nullptr || group->m_nElementNum < 1) return;
    if (dynamic_cast<JCMaterial*>(group->m_pMaterial) == nullptr) return;
    renderMeshKeepBindings(mesh, group, valueBlocks, blockCount);
    releaseBindings();
}

void JCRenderer::renderMeshKeepBindings(JCMesh* mesh, JCRenderGroupData* group, char** valueBlocks,
                                        int blockCount) {
    if (mesh == nullptr || group == nullptr || group->m_nElementNum < 1) return;
    auto* material = dynamic_cast<JCMaterial*>(group->m_pMaterial);
    if (material == nullptr) return;
    mesh->upload();
    glBlendFuncSeparate(material->m_nSrcColor, material->m_nDstColor, material->m_nSrcAlpha, material->m_nDstAlpha);
    if (JCGpuProgram* program = material->getShaderProgram()) program->useProgram();

    const JCShaderLink_Vertex* vertexLink = group->m_pShaderLinkVertex;
    const JCShaderLink_Uniform* uniformLink = group->m_pShaderLinkUniform;
    // Texture units given a texture here, unbound again by releaseBindings, and the unit
    // made active last.
    uint32_t boundUnits = 0;
    GLint lastUnit = -1;
    if (vertexLink != nullptr && uniformLink != nullptr) {
        enableVertexAttribs(*vertexLink, static_cast<uintptr_t>(group->m_nVertexStart));
        for (const auto& [location, unit] : uniformLink->m_v2DSamplers) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            lastUnit = unit;
            // A material has two texture slots: units 2 and above get none.
            JCTexture* texture = unit <= 1 ? material->getTexture(unit) : nullptr;
            if (texture != nullptr) {
                glBindTexture(GL_TEXTURE_2D, texture->getGpuTexture());
                glUniform1i(location, unit);
                boundUnits |= 1u << unit;
            }
        }
        for (const JCShaderLink_Uniform::Binding& b : uniformLink->m_vBindings) {
            if (b.m_nTable >= blockCount || valueBlocks[b.m_nTable] == nullptr) continue;
            b.m_pSetter(b.m_nLocation, b.m_nCount, reinterpret_cast<const GLfloat*>(valueBlocks[b.m_nTable] + b.m_nDataOffset));
        }
    }

    if (group->m_bIndexed) {
        // In pieces of at most kMaxIndicesPerDraw: the software rasteriser sets up a
        // large draw much more slowly than several small ones of the same triangles.
        const uintptr_t start = group->m_nIndexStart;
        for (int done = 0; done < group->m_nElementNum; done += kMaxIndicesPerDraw) {
            const int count = std::min(kMaxIndicesPerDraw, group->m_nElementNum - done);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(start + static_cast<uintptr_t>(done) * sizeof(GLushort)));
            countDrawn(count);
        }
    } else if (group->m_nPrimitive == GL_TRIANGLES) {
        // Whole triangles at a time, so that a long list can be flushed part by part.
        constexpr int kPiece = kMaxIndicesPerDraw * 8;
        for (int done = 0; done < group->m_nElementNum; done += kPiece) {
            const int count = std::min(kPiece, group->m_nElementNum - done);
            glDrawArrays(GL_TRIANGLES, done, count);
            countDrawn(count);
        }
    } else {
        glDrawArrays(static_cast<GLenum>(group->m_nPrimitive), 0, group->m_nElementNum);
        countDrawn(group->m_nElementNum);
    }

    if (vertexLink != nullptr) disableVertexAttribs(*vertexLink);
    HeldBindings& held = s_tls_heldBindings;
    held.held = true;
    held.units |= boundUnits;
    if (lastUnit >= 0) held.lastUnit = lastUnit;
}

void JCRenderer::releaseBindings() {
    HeldBindings& held = s_tls_heldBindings;
    if (!held.held) return;
    glUseProgram(0);
    // Every unit that got a texture loses it; the active unit stays the last one used.
    for (GLint unit = 0; unit <= 1; ++unit) {
        if ((held.units & (1u << unit)) == 0 || unit == held.lastUnit) continue;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (held.lastUnit >= 0) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + held.lastUnit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    held = HeldBindings{};
}

}  // namespace omsa
