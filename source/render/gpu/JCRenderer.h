#pragma once
// Between the batched meshes and OpenGL ES: the probe of the GL implementation at start,
// the linkers that match a program's active attributes to a vertex layout and its
// active uniforms to entries of named value tables, and the drawing of one render group
// with its material. Render thread only, with the GL context current.
#include <atomic>
#include <cstdint>

#include "render/gpu/JCShaderLink.h"

namespace omsa {

class JCGpuProgram;
class JCMesh;
class JCNamedData;
class JCRenderGroupData;
class JCVertexDesc;

// The largest number of vertex attributes the GL implementation takes; set by init.
extern int32_t gnMaxVertAttrib;

class JCRenderer {
public:
    static constexpr int32_t kGLCapsPVRTC = 0x2;
    // An OpenGL ES 3 context: textures need not be powers of two.
    static constexpr int32_t kGLCapsES3 = 0x10;

    // Reads the GL version, extensions and attribute limit into s_nGLCaps and
    // gnMaxVertAttrib, logging the version and the limit.
    static void init();

    // Fills link with the program's attributes that layout names. False when the
    // program cannot be built.
    static bool link_shader_vertex(JCShaderLink_Vertex& link, const JCVertexDesc* layout, JCGpuProgram* program);
    // Fills link with the program's samplers (texture units from the digit after
    // "g_Tex" or "g_CubeTex", else in order) and with a binding for each float uniform
    // that one of the tables names, the first table that has it winning. False when the
    // program cannot be built, or when it has uniforms and no tables were given.
    static bool link_shader_uniformdata(JCShaderLink_Uniform& link, JCGpuProgram* program, JCNamedData** tables,
                                        int tableCount);
    // Both links; false without the uniform link when the vertex link fails.
    static bool link_shader_vertex_uniformdata(JCShaderLink_Vertex& vertexLink, const JCVertexDesc* layout,
                                               JCShaderLink_Uniform& uniformLink, JCGpuProgram* program,
                                               JCNamedData** tables, int tableCount);
    // The most indices one GL draw of an indexed group takes: 170 quads. Whole
    // triangles, so a group splits between them.
    static constexpr int kMaxIndicesPerDraw = 1020;
    // After this many indices or vertices drawn on a thread's context, the renderer hands
    // what it drew so far to the GL (glFlush). The software rasteriser then shades that
    // part on its worker threads while this thread sets up the next one; without it, it
    // starts only when the frame is finished, after all the setup.
    static constexpr int kFlushAfterElements = 48 * kMaxIndicesPerDraw;
    // Says that what this thread drew so far goes to the GL as a whole now (the frame's
    // own flush follows its last drawing): the count towards the next flush starts again,
    // so that every frame is cut where the one before was, not a part of a frame early.
    static void frameDrawn();

    // Points the link's attributes at the bound vertex buffer, the vertices starting
    // vertexStart bytes into it, and enables them; disableVertexAttribs undoes it.
    static void enableVertexAttribs(const JCShaderLink_Vertex& link, uintptr_t vertexStart) {
        for (const JCShaderLink_Vertex::AttribInfo& a : link.m_vAttribs) {
            glEnableVertexAttribArray(static_cast<GLuint>(a.m_nLocation));
            glVertexAttribPointer(static_cast<GLuint>(a.m_nLocation), a.m_nComponents, a.m_nComponentType, GL_FALSE,
                                  a.m_nStride, reinterpret_cast<const void*>(vertexStart + a.m_nOffset));
        }
    }
    static void disableVertexAttribs(const JCShaderLink_Vertex& link) {
        for (const JCShaderLink_Vertex::AttribInfo& a : link.m_vAttribs) {
            glDisableVertexAttribArray(static_cast<GLuint>(a.m_nLocation));
        }
    }

    // Draws one group with its material and links; valueBlocks[i] is the block of values
    // table i of the uniform link describes. Leaves no program, buffer or texture bound.
    static void renderMesh(JCMesh* mesh, JCRenderGroupData* group, char** valueBlocks, int blockCount);
    // The same draw, leaving its program, textures and buffers bound until
    // releaseBindings. A run of draws releases once at its end: binding again what is
    // already bound costs the GL nothing, whereas unbinding and binding again between
    // two draws makes the software rasteriser store a whole new copy (33 KB) of its
    // fragment state for every draw. Whoever runs other GL work in the run releases
    // first.
    static void renderMeshKeepBindings(JCMesh* mesh, JCRenderGroupData* group, char** valueBlocks, int blockCount);
    // Unbinds what renderMeshKeepBindings left on this thread's context, as renderMesh
    // does after its draw: no program, texture 0 on every unit that got a texture (the
    // active unit stays the last one used), no vertex or index buffer. Nothing when
    // nothing is held.
    static void releaseBindings();

    // The GL capability bits (kGLCapsPVRTC, kGLCapsES3), written by init and read by
    // texture creation and by the script's configuration object.
    static std::atomic<int32_t> s_nGLCaps;
};

}  // namespace omsa
