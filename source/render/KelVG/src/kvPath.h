#pragma once
// One path of the vector-path library: its segment bytes, its coordinates as 32-bit
// words, the path parameters and two dirty flags that tell the backend its fill and its
// stroke must be built again. The engine backend derives from it and builds the geometry.
#include <cstdint>
#include <vector>

#include "render/KelVG/src/kvBaseObject.h"

namespace KelVG {

class IPath : public BaseObject {
public:
    // Only datatype VG_PATH_DATATYPE_F takes data. The hints reserve storage.
    IPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
          VGint coordCapacityHint, VGbitfield capabilities);
    // Makes the path what the constructor makes with these arguments, keeping the storage
    // it has already allocated.
    void reset(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
               VGint coordCapacityHint, VGbitfield capabilities);
    ~IPath() override = default;
    IPath(const IPath&) = delete;
    IPath& operator=(const IPath&) = delete;

    VGint getType() const override { return VG_OBJECT_PATH_MNK; }
    // Format, datatype and the two counts; -1 for any other id.
    virtual VGint getParameteri(VGint id) const;
    // Scale and bias; -1.0 for any other id.
    virtual VGfloat getParameterf(VGint id) const;
    virtual void getParameterfv(VGint id, VGint count, VGfloat* values) const;
    virtual void setParameter(VGint id, VGfloat value);
    // Format, datatype and the two counts are stored as given, unchecked.
    virtual void setParameter(VGint id, VGint value);
    virtual void setParameter(VGint id, const VGfloat* values, VGint count);
    // Builds what the paint modes (VG_STROKE_PATH, VG_FILL_PATH) ask for and hands it out;
    // false for no mode.
    virtual bool draw(VGbitfield paintModes) = 0;
    // Empties the segments and coordinates; the dirty flags stay as they are.
    virtual void clear(VGbitfield capabilities);
    virtual void buildFillIfDirty() = 0;

    // Appends numSegments segment bytes and the coordinates they consume from data, bit
    // for bit (the point count of a point run stays an integer), and marks the fill and the
    // stroke dirty, even for zero segments. A byte above VG_POINT_RUN_MNK, a negative count
    // or a negative point count refuses the whole call: false, the path unchanged.
    bool appendData(VGint numSegments, const VGubyte* segments, const void* data);

    const std::vector<VGubyte>& getSegments() const { return m_vSegments; }
    const std::vector<uint32_t>& getCoordinates() const { return m_vCoordinates; }
    bool isFillDirty() const { return m_bFillDirty; }
    bool isStrokeDirty() const { return m_bStrokeDirty; }
    VGbitfield getCapabilities() const { return m_nCapabilities; }

    // The number of coordinate words a segment byte takes, -1 for bytes past the point
    // run. For a point run this is its count word only; its 2n point words follow.
    static int coordinateCount(VGubyte segment);

protected:
    // Bounds of the last fill: while it is built, the minima and maxima; once built the
    // minima, then height and width.
    enum { kMinX = 0, kMinY = 1, kMaxX = 2, kMaxY = 3, kHeight = 2, kWidth = 3 };
    static constexpr VGfloat kBoundsSentinel = 4457.0f;

    VGint m_nFormat = 0;
    VGint m_nDatatype = 0;
    VGfloat m_fScale = 1.0f;
    VGfloat m_fBias = 0.0f;
    VGint m_nNumSegments = 0;
    VGint m_nNumCoords = 0;
    VGbitfield m_nCapabilities = 0;
    std::vector<VGubyte> m_vSegments;
    std::vector<uint32_t> m_vCoordinates;
    bool m_bFillDirty = true;
    bool m_bStrokeDirty = true;
    VGfloat m_fBounds[4] = {kBoundsSentinel, kBoundsSentinel, -kBoundsSentinel, -kBoundsSentinel};
};

}  // namespace KelVG
