#pragma once
// The vector-path API object: one library context behind OpenVG-style calls. The canvas
// owns one, fills and strokes its paths through it and receives the vertex records its
// engine backend builds through two callbacks. Bad handles and arguments set the
// context's error code (VG_BAD_HANDLE_ERROR, VG_ILLEGAL_ARGUMENT_ERROR) and change nothing;
// a call that succeeds leaves the code as it was. Render thread only.
#include <memory>

#include "render/KelVG/src/kvContext.h"

namespace omsa {

class KelVGContext {
public:
    // Creates the context through vgCreateContextMNK.
    KelVGContext(KelVG::VGint width, KelVG::VGint height, KelVG::VGint backendType,
                 KelVG::VGVertexCallbackMNK trianglesCallback, KelVG::VGVertexCallbackMNK stripCallback, void* user);
    // Terminates and deletes the context, with the paints current at that time. Paths
    // still alive are not deleted: destroy them first.
    ~KelVGContext();
    KelVGContext(const KelVGContext&) = delete;
    KelVGContext& operator=(const KelVGContext&) = delete;

    KelVG::IContext* getContext() const { return m_pContext.get(); }

    void ResizeSurfaceMNK(KelVG::VGint width, KelVG::VGint height);
    // Convex fills go to callback as their corners and 16-bit triangle indices instead of
    // three records a triangle to the triangles callback; null turns this off. Fills
    // through the tessellator still go to the triangles callback.
    void SetIndexedTrianglesCallbackMNK(KelVG::VGIndexedCallbackMNK callback);

    // VG_STROKE_LINE_WIDTH stores widths above 1.0 and 2.0 for any other; other ids are
    // refused.
    void Setf(KelVG::VGint id, KelVG::VGfloat value);
    // Matrix mode, fill rule, image mode and tessellation iterations (1 to
    // kMaxTessellationIterations); other ids are ignored without an error.
    void Seti(KelVG::VGint id, KelVG::VGint value);
    // Clear colour and glyph origin.
    void Setfv(KelVG::VGint id, KelVG::VGint count, const KelVG::VGfloat* values);
    KelVG::VGint Geti(KelVG::VGint id) const;
    KelVG::VGfloat Getf(KelVG::VGint id) const;
    KelVG::VGint Getfv(KelVG::VGint id, KelVG::VGint count, KelVG::VGfloat* values) const;

    KelVG::VGPaint CreatePaint();
    // Deletes a paint; a current paint stops being current. 0 is ignored.
    void DestroyPaint(KelVG::VGPaint paint);
    // Makes the paint (or none, for 0) current for stroke (VG_STROKE_PATH), fill
    // (VG_FILL_PATH) or both. A replaced paint is not deleted.
    void SetPaint(KelVG::VGPaint paint, KelVG::VGbitfield paintModes);

    KelVG::VGPath CreatePath(KelVG::VGint format, KelVG::VGint datatype, KelVG::VGfloat scale, KelVG::VGfloat bias,
                             KelVG::VGint segmentCapacityHint, KelVG::VGint coordCapacityHint,
                             KelVG::VGbitfield capabilities);
    void DestroyPath(KelVG::VGPath path);
    void AppendPathData(KelVG::VGPath path, KelVG::VGint numSegments, const KelVG::VGubyte* segments,
                        const void* data);
    void DrawPath(KelVG::VGPath path, KelVG::VGbitfield paintModes);
    void ClearPath(KelVG::VGPath path, KelVG::VGbitfield capabilities);
    // Nine floats, row-major, into the active matrix; the engine backend ignores them.
    void LoadMatrix(const KelVG::VGfloat* matrix);

    // Parameters of a path or paint.
    KelVG::VGint GetParameteri(KelVG::VGHandle object, KelVG::VGint id);
    void SetParameteri(KelVG::VGHandle object, KelVG::VGint id, KelVG::VGint value);
    void SetParameterfv(KelVG::VGHandle object, KelVG::VGint id, KelVG::VGint count, const KelVG::VGfloat* values);

    // The most pieces a curve may be cut into: more would let one curve take unbounded
    // memory.
    static constexpr KelVG::VGint kMaxTessellationIterations = 1024;

private:
    std::unique_ptr<KelVG::IContext> m_pContext;
};

}  // namespace omsa

extern "C" {
// Prints "Creating context w, h, type" to standard output and creates a context with the
// engine backend (type 2), which hands its vertex records to the two callbacks. Any other
// type stops the program: the engine backend is the only one there is.
KelVG::IContext* vgCreateContextMNK(KelVG::VGint width, KelVG::VGint height, KelVG::VGint backendType,
                                    KelVG::VGVertexCallbackMNK trianglesCallback,
                                    KelVG::VGVertexCallbackMNK stripCallback, void* user);
// AppendPathData without the API object: a refused append changes nothing and is logged.
void vgAppendPathData(KelVG::VGPath path, KelVG::VGint numSegments, const KelVG::VGubyte* segments, const void* data);
}
