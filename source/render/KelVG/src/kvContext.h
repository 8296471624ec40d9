#pragma once
// The abstract context of the vector-path library: parameter state, the current fill and
// stroke paints, three 3x3 matrices and the last error. A backend derives from it and
// creates the paths and paints. Render thread only.
#include "render/KelVG/src/kvTypes.h"

namespace KelVG {

class IPaint;
class IPath;

class IContext {
public:
    explicit IContext(VGint backendType);
    virtual ~IContext() = default;
    IContext(const IContext&) = delete;
    IContext& operator=(const IContext&) = delete;

    virtual bool Initialize() = 0;
    virtual bool Terminate() = 0;
    virtual IPath* createPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                              VGint coordCapacityHint, VGbitfield capabilities) = 0;
    virtual void destroyPath(IPath* path) = 0;
    virtual IPaint* createPaint() = 0;
    virtual void destroyPaint(IPaint* paint) = 0;
    // Make the paint current; the context owns the paints current at its destruction.
    virtual void setStrokePaint(IPaint* paint) { m_pStrokePaint = paint; }
    virtual void setFillPaint(IPaint* paint) { m_pFillPaint = paint; }
    // The surface size has changed.
    virtual void resize() = 0;
    // Stores the mode and makes its matrix the active one: path, image or glyph. Any other
    // mode sets VG_ILLEGAL_ARGUMENT_ERROR and leaves the active matrix as it was.
    virtual void setMatrixMode(VGint mode);
    // Loads nine floats, row-major, into the active matrix.
    virtual void setTransform(const VGfloat* matrix) = 0;
    virtual VGint getImageMode() const { return m_nImageMode; }
    virtual void setImageMode(VGint mode) { m_nImageMode = mode; }
    virtual VGint getRenderingBackendType() const { return m_nBackendType; }
    virtual void setRenderingBackendType(VGint type) { m_nBackendType = type; }

    // Parameter reads: integers answer -1 and floats -1.0 for ids they do not know.
    VGint getParameteri(VGint id) const;
    VGfloat getParameterf(VGint id) const;
    // Clear colour (4 floats) and glyph origin (2): copies min(count, size) values and
    // answers how many; 0 for other ids.
    VGint getParameterfv(VGint id, VGint count, VGfloat* values) const;
    // Stores the clear colour or glyph origin from at least as many floats as it has; any
    // other id, or fewer values, sets VG_ILLEGAL_ARGUMENT_ERROR.
    void setParameterfv(VGint id, VGint count, const VGfloat* values);

    VGint getSurfaceWidth() const { return m_nSurfaceWidth; }
    VGint getSurfaceHeight() const { return m_nSurfaceHeight; }
    void setSurfaceSize(VGint width, VGint height) {
        m_nSurfaceWidth = width;
        m_nSurfaceHeight = height;
    }
    VGint getMatrixMode() const { return m_nMatrixMode; }
    const VGfloat* getActiveMatrix() const { return m_pActiveMatrix; }
    VGfloat getStrokeLineWidth() const { return m_fStrokeLineWidth; }
    void setStrokeLineWidth(VGfloat width) { m_fStrokeLineWidth = width; }
    VGint getTessellationIterations() const { return m_nTessellationIterations; }
    void setTessellationIterations(VGint iterations) { m_nTessellationIterations = iterations; }
    VGint getFillRule() const { return m_nFillRule; }
    void setFillRule(VGint rule) { m_nFillRule = rule; }
    IPaint* getStrokePaint() const { return m_pStrokePaint; }
    IPaint* getFillPaint() const { return m_pFillPaint; }
    // The code of the latest failing call; a call that succeeds leaves it as it is.
    VGint getError() const { return m_nError; }
    void setError(VGint error) { m_nError = error; }

protected:
    VGint m_nSurfaceWidth = 0;
    VGint m_nSurfaceHeight = 0;
    VGfloat m_fClearColor[4] = {0, 0, 0, 0};
    VGfloat m_fPathMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VGfloat m_fImageMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VGfloat m_fGlyphMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VGfloat* m_pActiveMatrix = m_fPathMatrix;
    VGint m_nMatrixMode = VG_MATRIX_PATH_USER_TO_SURFACE;
    VGfloat m_fStrokeLineWidth = 2.0f;
    VGint m_nTessellationIterations = 16;
    IPaint* m_pStrokePaint = nullptr;
    IPaint* m_pFillPaint = nullptr;
    VGint m_nFillRule = VG_EVEN_ODD;
    VGfloat m_fGlyphOrigin[2] = {0, 0};
    VGint m_nImageMode = 0;
    VGint m_nError = VG_NO_ERROR;
    VGint m_nBackendType;
};

}  // namespace KelVG
