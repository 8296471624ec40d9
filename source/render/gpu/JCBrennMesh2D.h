#pragma once
// The canvas's batching mesh: the 2D vertex layouts (1: position, texcoord, colour; 3:
// position, texcoord; 4: a 2D particle vertex), the two uniform tables (the materials'
// and the canvas's block of values) and the draw loop. Render thread only.
#include "render/gpu/JCBrennMesh.h"

namespace omsa {

class JCMaterial;
class JCNamedData;
class JCVertexDesc;

class JCBrennMesh2D : public JCBrennMesh {
public:
    static constexpr int kLayoutQuad = 1;
    static constexpr int kLayoutTextured = 3;
    static constexpr int kLayoutParticle = 4;

    JCBrennMesh2D() = default;
    ~JCBrennMesh2D() override = default;

    // Layout 1, the vertex of the canvas's fills, images and texts.
    static const JCVertexDesc& quadLayout();

    // Keeps both tables (not owned) and registers layouts 1, 3 and 4.
    void setNamedData(JCNamedData* materialTable, JCNamedData* canvasTable);

    // The live particles first..end-1 of a ring of capacity particles (four layout-4
    // vertices and six indices each), as one group, or two when the range wraps; every
    // group is drawn with matrix (16 floats). Returns the last group. spare is not used.
    JCRenderGroupData* pushParticle2D(int capacity, int spare, int first, int end, const char* vertexData,
                                      const char* indexData, const float* matrix, JCMaterial* material);

    // Draws every group in order (a group of closures runs them instead), writing the
    // material's alpha to "g_Alpha" and a group's own matrix, or else the "mmat" the
    // block held at the start, to "mmat" of values, the canvas's block; then resetData.
    // "mmat" holds its starting value again afterwards.
    void render(char* values);
    // The same without the reset, for drawing into a memory canvas: image textures are
    // restored first when their GPU copy was dropped, "g_Alpha" is the material's alpha
    // times alphaScale, and each group is drawn with (its matrix, or the starting "mmat")
    // times "g_WorldMat". keepBindings leaves the last draw's program, textures and
    // buffers bound for the caller's draw loop to release (JCRenderer::releaseBindings).
    void renderToMemoryCanvas(char* values, float alphaScale, bool keepBindings = false);

private:
    void drawGroups(char* values, bool memoryCanvas, float alphaScale, bool keepBindings);
    // The byte offset of the canvas table's entry, or -1.
    int canvasOffset(const char* name) const;

    JCNamedData* m_pMaterialTable = nullptr;
    JCNamedData* m_pCanvasTable = nullptr;
};

}  // namespace omsa
