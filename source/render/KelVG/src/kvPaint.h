#pragma once
// One paint of the vector-path library: its type, colour and gradient parameters. The
// engine backend fills with the colour; gradients are stored and give the fill texture
// coordinates across its bounds.
#include <vector>

#include "render/KelVG/src/kvBaseObject.h"

namespace KelVG {

class IPaint : public BaseObject {
public:
    // A colour ramp stop: offset, then red, green, blue, alpha.
    struct Stop {
        VGfloat offset;
        VGfloat r, g, b, a;
    };

    IPaint() = default;
    ~IPaint() override = default;
    IPaint(const IPaint&) = delete;
    IPaint& operator=(const IPaint&) = delete;

    VGint getType() const override { return VG_OBJECT_PAINT_MNK; }
    // No integer or float parameter is readable: -1 and -1.0 for every id.
    virtual VGint getParameteri(VGint id) const;
    virtual VGfloat getParameterf(VGint id) const;
    // VG_PAINT_COLOR: copies the four channels out when count is at least 4; other ids
    // copy nothing.
    virtual void getParameterfv(VGint id, VGint count, VGfloat* values) const;
    virtual void setParameter(VGint id, VGfloat value);
    // VG_PAINT_COLOR_RAMP_SPREAD_MODE stores; VG_PAINT_TYPE goes through setPaintType.
    virtual void setParameter(VGint id, VGint value);
    // Colour (4 floats), linear (4), radial (5) and 2x3 (6) gradients are copied; a
    // shorter write is ignored. Ramp stops are appended five floats at a time, whole stops
    // only, never removing earlier ones. Other ids are ignored.
    virtual void setParameter(VGint id, const VGfloat* values, VGint count);
    virtual void setPaintType(VGint type) { m_nPaintType = type; }
    virtual bool isDirty() const { return m_bDirty; }
    virtual void setIsDirty(bool dirty) { m_bDirty = dirty; }

    VGint getPaintType() const { return m_nPaintType; }
    const VGfloat* getColor() const { return m_fColor; }
    VGint getSpreadMode() const { return m_nSpreadMode; }
    const VGfloat* getLinearGradient() const { return m_fLinearGradient; }
    const VGfloat* getRadialGradient() const { return m_fRadialGradient; }
    const VGfloat* get2x3Gradient() const { return m_f2x3Gradient; }
    const std::vector<Stop>& getStops() const { return m_vStops; }

private:
    bool m_bDirty = true;
    VGint m_nPaintType = VG_PAINT_TYPE_COLOR;
    // Black and transparent until the first colour write.
    VGfloat m_fColor[4] = {0, 0, 0, 0};
    VGint m_nSpreadMode = 0;
    VGfloat m_fLinearGradient[4] = {};
    VGfloat m_fRadialGradient[5] = {};
    VGfloat m_f2x3Gradient[6] = {};
    std::vector<Stop> m_vStops;
};

}  // namespace KelVG
