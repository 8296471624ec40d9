/*
 * Puts OpenVG-style calls with integer handles on top of one library context. A handle is the
 * address of a path or paint, turned back into a pointer on each call. State calls go to the
 * context, while path data, drawing and object parameters go to the object itself. Most refusals
 * end as an error code on the context, not as a return value. The context is built, given its type
 * and size and then initialized before the first call, and is terminated before it is deleted.
 */
#include "render/KelVG/KelVGContext.h"

#include <cstdint>
#include <cstdio>

#include "render/KelVG/src/kvPaint.h"
#include "render/KelVG/src/kvPath.h"
#include "render/KelVG/src/omsa/omsaContext.h"

using namespace KelVG;

namespace {

// No lookup table stands behind a handle, so it must come from CreatePath or CreatePaint and its
// object must still be alive.
BaseObject* objectOf(VGHandle handle) { return reinterpret_cast<BaseObject*>(static_cast<uintptr_t>(handle)); }
IPath* pathOf(VGHandle handle) { return static_cast<IPath*>(objectOf(handle)); }
IPaint* paintOf(VGHandle handle) { return static_cast<IPaint*>(objectOf(handle)); }
// Takes the BaseObject pointer, not the derived one, so that the address is exactly the one
// objectOf casts back to.
VGHandle handleOf(BaseObject* object) { return static_cast<VGHandle>(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

extern "C" IContext* vgCreateContextMNK(VGint width, VGint height, VGint backendType,
                                        VGVertexCallbackMNK trianglesCallback, VGVertexCallbackMNK stripCallback,
                                        void* user) {
    // A line of its own: whatever the program prints next starts on the next line.
    std::printf("Creating context %d, %d, %d\n", width, height, backendType);
    // Checked before anything is allocated, because the code below builds an omsaContext whatever
    // type was asked for.
    KV_ASSERT(backendType == VG_RENDERING_BACKEND_TYPE_OMSA_MNK,
              "vgCreateContextMNK: only the engine backend (type 2) is built");
    // The type and size are stored before Initialize, so the backend can already read them there.
    // The caller owns the returned pointer; KelVGContext keeps it in its unique_ptr.
    IContext* context = new omsaContext(trianglesCallback, stripCallback, user);
    context->setRenderingBackendType(backendType);
    context->setSurfaceSize(width, height);
    context->Initialize();
    return context;
}

extern "C" void vgAppendPathData(VGPath path, VGint numSegments, const VGubyte* segments, const void* data) {
    // No context is at hand here to take an error code, so an invalid handle simply returns and
    // the result of the append is not passed on.
    if (path != VG_INVALID_HANDLE) pathOf(path)->appendData(numSegments, segments, data);
}

namespace omsa {

// m_pContext is filled here and emptied only in the destructor, which is why the other methods use
// it without a null check.
KelVGContext::KelVGContext(VGint width, VGint height, VGint backendType, VGVertexCallbackMNK trianglesCallback,
                           VGVertexCallbackMNK stripCallback, void* user)
    : m_pContext(vgCreateContextMNK(width, height, backendType, trianglesCallback, stripCallback, user)) {}

KelVGContext::~KelVGContext() {
    // Terminate is virtual and needs the whole backend object, so it has to come before the
    // delete.
    m_pContext->Terminate();
    m_pContext.reset();
}

void KelVGContext::ResizeSurfaceMNK(VGint width, VGint height) {
    // The size goes in first: resize() takes no arguments and can only read it from the context.
    m_pContext->setSurfaceSize(width, height);
    m_pContext->resize();
}

void KelVGContext::SetIndexedTrianglesCallbackMNK(VGIndexedCallbackMNK callback) {
    // vgCreateContextMNK makes nothing but engine contexts.
    static_cast<KelVG::omsaContext*>(m_pContext.get())->setIndexedTrianglesCallback(callback);
}

void KelVGContext::Setf(VGint id, VGfloat value) {
    // Only the line width is accepted here. A value of 1.5 is kept, while 1.0, 0.25 and negative
    // widths become 2.0, and so does NaN because its comparison is false.
    if (id != VG_STROKE_LINE_WIDTH) {
        m_pContext->setError(VG_ILLEGAL_ARGUMENT_ERROR);
        return;
    }
    // A line 1 unit wide or thinner is drawn 2 units wide.
    m_pContext->setStrokeLineWidth(value > 1.0f ? value : 2.0f);
}

void KelVGContext::Seti(VGint id, VGint value) {
    switch (id) {
    case VG_MATRIX_MODE: m_pContext->setMatrixMode(value); break;
    case VG_FILL_RULE: m_pContext->setFillRule(value); break;
    case VG_IMAGE_MODE: m_pContext->setImageMode(value); break;
    // Both ends are allowed: 1 and 1024 are stored, while 0 and 1025 set the error and keep the
    // earlier count.
    case VG_TESSELLATION_ITERATIONS_MNK:
        if (value < 1 || value > kMaxTessellationIterations)
            m_pContext->setError(VG_ILLEGAL_ARGUMENT_ERROR);
        else
            m_pContext->setTessellationIterations(value);
        break;
    default: break;
    }
}

void KelVGContext::Setfv(VGint id, VGint count, const VGfloat* values) { m_pContext->setParameterfv(id, count, values); }

VGint KelVGContext::Geti(VGint id) const { return m_pContext->getParameteri(id); }

VGfloat KelVGContext::Getf(VGint id) const { return m_pContext->getParameterf(id); }

VGint KelVGContext::Getfv(VGint id, VGint count, VGfloat* values) const {
    return m_pContext->getParameterfv(id, count, values);
}

VGPaint KelVGContext::CreatePaint() { return handleOf(m_pContext->createPaint()); }

void KelVGContext::DestroyPaint(VGPaint paint) {
    if (paint == VG_INVALID_HANDLE) return;
    // Asking the type first keeps a path's handle from being cast to a paint and deleted as one.
    if (objectOf(paint)->getType() != VG_OBJECT_PAINT_MNK) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    m_pContext->destroyPaint(paintOf(paint));
}

void KelVGContext::SetPaint(VGPaint paint, VGbitfield paintModes) {
    if (paint != VG_INVALID_HANDLE && objectOf(paint)->getType() != VG_OBJECT_PAINT_MNK) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    // A mask outside 1 to 3 is refused before either paint is touched, with the same error code as
    // a wrong handle.
    if (paintModes < 1 || paintModes > 3) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    // The two tests are independent, so a mask with both bits sets the same paint twice. An
    // invalid handle passes the type check above and arrives as a null paint, which clears the
    // slot.
    if (paintModes & VG_STROKE_PATH) m_pContext->setStrokePaint(paintOf(paint));
    if (paintModes & VG_FILL_PATH) m_pContext->setFillPaint(paintOf(paint));
}

VGPath KelVGContext::CreatePath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                                VGint coordCapacityHint, VGbitfield capabilities) {
    // Capability bits outside VG_PATH_CAPABILITY_ALL are dropped without an error.
    return handleOf(m_pContext->createPath(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint,
                                           capabilities & VG_PATH_CAPABILITY_ALL));
}

void KelVGContext::DestroyPath(VGPath path) {
    if (path != VG_INVALID_HANDLE) m_pContext->destroyPath(pathOf(path));
}

void KelVGContext::AppendPathData(VGPath path, VGint numSegments, const VGubyte* segments, const void* data) {
    if (path == VG_INVALID_HANDLE) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    // The path itself judges the segments; its false answer becomes the context's error code here.
    if (!pathOf(path)->appendData(numSegments, segments, data)) m_pContext->setError(VG_ILLEGAL_ARGUMENT_ERROR);
}

void KelVGContext::DrawPath(VGPath path, VGbitfield paintModes) {
    if (path == VG_INVALID_HANDLE) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    // Paths are drawn with the path matrix active. The mode is not put back afterwards, so a
    // caller working with the image or glyph matrix must select it again.
    if (m_pContext->getMatrixMode() != VG_MATRIX_PATH_USER_TO_SURFACE)
        m_pContext->setMatrixMode(VG_MATRIX_PATH_USER_TO_SURFACE);
    pathOf(path)->draw(paintModes);
}

void KelVGContext::ClearPath(VGPath path, VGbitfield capabilities) {
    if (path == VG_INVALID_HANDLE) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    pathOf(path)->clear(capabilities);
}

void KelVGContext::LoadMatrix(const VGfloat* matrix) { m_pContext->setTransform(matrix); }

VGint KelVGContext::GetParameteri(VGHandle object, VGint id) {
    if (object == VG_INVALID_HANDLE) {
        // IPaint also answers -1 to a parameter query, so the error code is what marks the bad
        // handle.
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return -1;
    }
    BaseObject* base = objectOf(object);
    // Whatever is not a path is treated as a paint, as these are the two kinds of object.
    return base->getType() == VG_OBJECT_PATH_MNK ? pathOf(object)->getParameteri(id) : paintOf(object)->getParameteri(id);
}

void KelVGContext::SetParameteri(VGHandle object, VGint id, VGint value) {
    if (object == VG_INVALID_HANDLE) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    if (objectOf(object)->getType() == VG_OBJECT_PATH_MNK)
        pathOf(object)->setParameter(id, value);
    else
        paintOf(object)->setParameter(id, value);
}

void KelVGContext::SetParameterfv(VGHandle object, VGint id, VGint count, const VGfloat* values) {
    if (object == VG_INVALID_HANDLE) {
        m_pContext->setError(VG_BAD_HANDLE_ERROR);
        return;
    }
    // The objects take the values before the count, the reverse of this call; that order also
    // selects the array overload of setParameter.
    if (objectOf(object)->getType() == VG_OBJECT_PATH_MNK)
        pathOf(object)->setParameter(id, values, count);
    else
        paintOf(object)->setParameter(id, values, count);
}

}  // namespace omsa
