/*
 * Stores a path as two parallel streams, segment bytes and raw 32-bit coordinate words, which the
 * drawing code later walks in step. Data enters through appendData, which checks a whole call
 * before it stores anything, so the two arrays stay matched to each other. coordinateCount is the
 * shared rule for how many words a segment takes, used here and by the walk. The counts reported
 * as parameters are kept apart from the array sizes, and a successful append raises both dirty
 * flags so that fill and stroke are built again.
 */
#include "render/KelVG/src/kvPath.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/util/Log.h"

namespace KelVG {

IPath::IPath(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
             VGint coordCapacityHint, VGbitfield capabilities) {
    // Not a virtual call: omsaPath hides reset with its own, which runs this one and then drops
    // its records and captured paints.
    reset(format, datatype, scale, bias, segmentCapacityHint, coordCapacityHint, capabilities);
}

void IPath::reset(VGint format, VGint datatype, VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                  VGint coordCapacityHint, VGbitfield capabilities) {
    m_nFormat = format;
    m_nDatatype = datatype;
    m_fScale = scale;
    m_fBias = bias;
    m_nNumSegments = 0;
    m_nNumCoords = 0;
    m_nCapabilities = capabilities;
    m_vSegments.clear();
    m_vCoordinates.clear();
    m_bFillDirty = true;
    m_bStrokeDirty = true;
    // Minima start high and maxima low, so the first corner within the sentinel's range replaces
    // both: x = 10 gives a minimum and a maximum of 10.
    m_fBounds[kMinX] = m_fBounds[kMinY] = kBoundsSentinel;
    m_fBounds[kMaxX] = m_fBounds[kMaxY] = -kBoundsSentinel;
    // A hint of zero or less is skipped; cast to size_t, a negative one would ask for an enormous
    // reservation.
    if (segmentCapacityHint > 0) m_vSegments.reserve(static_cast<size_t>(segmentCapacityHint));
    if (coordCapacityHint > 0 && datatype == VG_PATH_DATATYPE_F)
        m_vCoordinates.reserve(static_cast<size_t>(coordCapacityHint));
}

int IPath::coordinateCount(VGubyte segment) {
    static constexpr int kCounts[] = {0, 2, 2, 1, 1, 4, 6, 2, 4, 5, 5, 5, 5, 1};
    // The low bit, absolute or relative, does not change the count: bytes 12 and 13 both give
    // command 6 and six words.
    const int command = segment >> 1;
    return command < static_cast<int>(std::size(kCounts)) ? kCounts[command] : -1;
}

VGint IPath::getParameteri(VGint id) const {
    switch (id) {
    case VG_PATH_FORMAT: return m_nFormat;
    case VG_PATH_DATATYPE: return m_nDatatype;
    case VG_PATH_NUM_SEGMENTS: return m_nNumSegments;
    case VG_PATH_NUM_COORDS: return m_nNumCoords;
    default: return -1;
    }
}

VGfloat IPath::getParameterf(VGint id) const {
    switch (id) {
    case VG_PATH_SCALE: return m_fScale;
    case VG_PATH_BIAS: return m_fBias;
    default: return -1.0f;
    }
}

void IPath::getParameterfv(VGint, VGint, VGfloat*) const {}

void IPath::setParameter(VGint id, VGfloat value) {
    if (id == VG_PATH_SCALE)
        m_fScale = value;
    else if (id == VG_PATH_BIAS)
        m_fBias = value;
}

// Setting a count changes what getParameteri reports, not the arrays, which the drawing code walks
// by their real sizes.
void IPath::setParameter(VGint id, VGint value) {
    switch (id) {
    case VG_PATH_FORMAT: m_nFormat = value; break;
    case VG_PATH_DATATYPE: m_nDatatype = value; break;
    case VG_PATH_NUM_SEGMENTS: m_nNumSegments = value; break;
    case VG_PATH_NUM_COORDS: m_nNumCoords = value; break;
    default: break;
    }
}

void IPath::setParameter(VGint, const VGfloat*, VGint) {}

bool IPath::appendData(VGint numSegments, const VGubyte* segments, const void* data) {
    // Tested at each append because setParameter can change the datatype after construction.
    KV_ASSERT(m_nDatatype == VG_PATH_DATATYPE_F, "KelVG::IPath::appendData: only 32-bit float paths take data");
    if (numSegments < 0 || (numSegments > 0 && !segments)) {
        LOGE("KelVG::IPath::appendData: %d segments refused", numSegments);
        return false;
    }
    const auto* words = static_cast<const uint32_t*>(data);
    // Counted in 64 bits: point counts near the int32 limit must not wrap the total.
    int64_t wordCount = 0;
    for (VGint i = 0; i < numSegments; ++i) {
        const VGubyte segment = segments[i];
        // Compared as a byte, not a command: 27 would also shift to 13, but a point run has no
        // relative form. Past this test coordinateCount cannot return -1.
        if (segment > VG_POINT_RUN_MNK) {
            LOGE("KelVG::IPath::appendData: segment byte %d refused", segment);
            return false;
        }
        if (segment == VG_POINT_RUN_MNK) {
            if (!words) {
                LOGE("KelVG::IPath::appendData: a point run without data refused");
                return false;
            }
            int32_t points;
            // wordCount is the sum of the words taken by the segments before, so it is the index
            // of this run's count. After a move, a run of 3 points has its count at words[2] and
            // brings the total to 2 + 7 = 9.
            std::memcpy(&points, &words[wordCount], sizeof points);
            if (points < 0) {
                LOGE("KelVG::IPath::appendData: point run of %d points refused", points);
                return false;
            }
            wordCount += 2 * static_cast<int64_t>(points) + 1;
        } else {
            wordCount += coordinateCount(segment);
        }
        // Tested after each segment, so the total stays small enough for the next addition and a
        // run that is too long ends the loop before its length is used as an offset.
        if (static_cast<int64_t>(m_vCoordinates.size()) + wordCount > INT32_MAX) {
            LOGE("KelVG::IPath::appendData: more coordinates than a path holds refused");
            return false;
        }
    }
    // Null data is accepted when no words are needed, as for a call that holds close commands
    // alone.
    if (wordCount > 0 && !words) {
        LOGE("KelVG::IPath::appendData: %d segments without data refused", numSegments);
        return false;
    }
    // No refusal comes after this point, which is what leaves the path unchanged when a call
    // returns false.
    m_vSegments.insert(m_vSegments.end(), segments, segments + numSegments);
    // The counts may have been set to anything through setParameter; they wrap, never
    // overflow.
    m_nNumSegments = static_cast<VGint>(static_cast<int64_t>(m_nNumSegments) + numSegments);
    m_nNumCoords = static_cast<VGint>(static_cast<int64_t>(m_nNumCoords) + wordCount);
    m_vCoordinates.insert(m_vCoordinates.end(), words, words + wordCount);
    m_bFillDirty = true;
    m_bStrokeDirty = true;
    return true;
}

void IPath::clear(VGbitfield) {
    m_vSegments.clear();
    m_nNumSegments = 0;
    m_nNumCoords = 0;
    KV_ASSERT(m_nDatatype == VG_PATH_DATATYPE_F, "KelVG::IPath::clear: only 32-bit float paths hold data");
    m_vCoordinates.clear();
}

}  // namespace KelVG
