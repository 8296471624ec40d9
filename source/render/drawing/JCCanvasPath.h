#pragma once
// The path building of a 2D canvas. A path is a list of path-library paths, one per
// sub-path and one per rect, in canvas pixels: points are moved by the state's matrix
// when they are added. The last path is current. Filling and stroking hand the paths to
// the library's engine backend, whose vertex records go through the quad emission into
// the canvas's mesh. Render thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/KelVG/src/kvTypes.h"
#include "render/drawing/JCContextSaveData.h"

namespace omsa {

class JCQuadEmitter;
class KelVGContext;

class JCCanvasPath {
public:
    // Points are moved by the matrix of the states' current record; drawn paths go to out.
    JCCanvasPath(JCContextSaveData* states, JCQuadEmitter* out);
    ~JCCanvasPath();
    JCCanvasPath(const JCCanvasPath&) = delete;
    JCCanvasPath& operator=(const JCCanvasPath&) = delete;

    // The canvas's size: the library's surface, whose rows count from the bottom.
    void setSize(int width, int height);
    // The paints: a colour 0xAARRGGBB, and the stroke's whole width.
    void setFillColor(uint32_t colour);
    void setStrokeColor(uint32_t colour);
    void setLineWidth(int32_t width);

    // Forgets the current point, clears and destroys every path and starts one new empty
    // path.
    void beginPath();
    // Clears and destroys every path and starts one new empty path.
    void clearAll();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadraticCurveTo(float cx, float cy, float x, float y);
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Always 32 points after the start point, whatever the radius.
    void arc(float x, float y, float r, float startAngle, float endAngle, bool anticlockwise);
    // Refuses (with an error line, the path unchanged) a corner at the current point, an
    // end at the corner and two opposite directions.
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    // A closed path of its own, also kept as the state's path rectangle (the rectangle a
    // clip takes).
    void rect(float x, float y, float w, float h);
    void closePath();
    void fill();
    void stroke();
    // Strokes the rectangle as a path of its own; the current path is not drawn, and a
    // new empty path becomes current.
    void strokeRect(float x, float y, float w, float h);
    void forgetCurrentPoint();

    KelVGContext* getPathContext() const { return m_pPathContext.get(); }
    const std::vector<KelVG::VGPath>& getPaths() const { return m_vPaths; }
    KelVG::VGPath getCurrentPath() const { return m_nCurrentPath; }
    bool hasCurrentPoint() const { return m_bHasCurrentPoint; }

private:
    // The library's vertex callbacks: they forward to the path given as user.
    static void onTriangles(void* data, int byteLength, void* user);
    static void onTriStrips(void* data, int byteLength, void* user);
    static void onIndexedTriangles(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes,
                                   void* user);

    // A new empty path, made current; the segments of the current path; the segment
    // bytes and their data appended to the current path.
    void startNewPath();
    int currentPathSegments() const;
    void appendSegments(const uint8_t* segments, int count, const void* data);
    // The matrix the library is given before it draws: rows from the bottom of the
    // surface. The engine backend ignores it: the points are canvas pixels already.
    void loadSurfaceMatrix();
    void drawPaths(KelVG::VGbitfield paintMode);
    void setCurrentPoint(float x, float y, float rawX, float rawY);
    void setPaintColor(KelVG::VGPaint paint, uint32_t colour);
    const Matrix32& matrix() const { return m_pStates->m_pCurrentContextData->m_kMatrix; }

    JCContextSaveData* m_pStates;
    JCQuadEmitter* m_pOut;
    int32_t m_nHeight = 0;
    std::unique_ptr<KelVGContext> m_pPathContext;
    KelVG::VGPaint m_nFillPaint = KelVG::VG_INVALID_HANDLE;
    KelVG::VGPaint m_nStrokePaint = KelVG::VG_INVALID_HANDLE;
    KelVG::VGPath m_nCurrentPath = KelVG::VG_INVALID_HANDLE;
    std::vector<KelVG::VGPath> m_vPaths;
    float m_fCurrentX = 0.f, m_fCurrentY = 0.f;        // transformed
    float m_fCurrentRawX = 0.f, m_fCurrentRawY = 0.f;  // untransformed
    bool m_bHasCurrentPoint = false;
};

}  // namespace omsa
