/*
 * Holds the context state that does not depend on a backend: the choice of active matrix and the
 * parameters reached by id. Array reads and writes share one pattern: the id selects a member
 * array and its length, and an unknown id leaves the pointer null. Reads answer with a value or
 * count and leave the error code alone, while refused writes set it.
 */
#include "render/KelVG/src/kvContext.h"

#include <algorithm>

namespace KelVG {

IContext::IContext(VGint backendType) : m_nBackendType(backendType) {
    // Only the base's own setImageMode runs here, whatever the backend replaces it with.
    IContext::setImageMode(VG_DRAW_IMAGE_NORMAL);
}

void IContext::setMatrixMode(VGint mode) {
    m_nMatrixMode = mode;
    switch (mode) {
    // The active matrix is a pointer into this object, so a later write through it changes the
    // selected matrix itself.
    case VG_MATRIX_PATH_USER_TO_SURFACE: m_pActiveMatrix = m_fPathMatrix; break;
    case VG_MATRIX_IMAGE_USER_TO_SURFACE: m_pActiveMatrix = m_fImageMatrix; break;
    case VG_MATRIX_GLYPH_USER_TO_SURFACE: m_pActiveMatrix = m_fGlyphMatrix; break;
    default: m_nError = VG_ILLEGAL_ARGUMENT_ERROR; break;
    }
}

VGint IContext::getParameteri(VGint id) const {
    switch (id) {
    case VG_MATRIX_MODE: return m_nMatrixMode;
    case VG_FILL_RULE: return m_nFillRule;
    case VG_IMAGE_MODE: return getImageMode();
    case VG_TESSELLATION_ITERATIONS_MNK: return m_nTessellationIterations;
    case VG_SURFACE_WIDTH_MNK: return m_nSurfaceWidth;
    case VG_SURFACE_HEIGHT_MNK: return m_nSurfaceHeight;
    default: return -1;
    }
}

VGfloat IContext::getParameterf(VGint id) const { return id == VG_STROKE_LINE_WIDTH ? m_fStrokeLineWidth : -1.0f; }

VGint IContext::getParameterfv(VGint id, VGint count, VGfloat* values) const {
    const VGfloat* from = nullptr;
    VGint size = 0;
    if (id == VG_CLEAR_COLOR) {
        from = m_fClearColor;
        size = 4;
    } else if (id == VG_GLYPH_ORIGIN) {
        from = m_fGlyphOrigin;
        size = 2;
    }
    if (!from || !values || count <= 0) return 0;
    // A read may be partial: asking for 3 floats of the clear colour gives 3, and asking for 8 of
    // the glyph origin gives 2.
    const VGint n = std::min(count, size);
    std::copy_n(from, n, values);
    return n;
}

void IContext::setParameterfv(VGint id, VGint count, const VGfloat* values) {
    VGfloat* to = nullptr;
    VGint size = 0;
    if (id == VG_CLEAR_COLOR) {
        to = m_fClearColor;
        size = 4;
    } else if (id == VG_GLYPH_ORIGIN) {
        to = m_fGlyphOrigin;
        size = 2;
    }
    // A write must be complete: 3 floats for the clear colour are refused, and of 6 the first 4
    // are stored.
    if (!to || !values || count < size) {
        m_nError = VG_ILLEGAL_ARGUMENT_ERROR;
        return;
    }
    std::copy_n(values, size, to);
}

}  // namespace KelVG
