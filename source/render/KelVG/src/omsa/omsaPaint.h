#pragma once
// The engine backend's paint. It draws nothing itself: the path reads its type and
// colour when it builds vertex records.
#include "render/KelVG/src/kvPaint.h"

namespace KelVG {

class omsaPaint : public IPaint {
public:
    omsaPaint() { setPaintType(VG_PAINT_TYPE_COLOR); }

    // The backend's own dirty flag, raised when the paint becomes current; nothing reads it.
    bool isDirty() const override { return m_bOwnDirty; }
    void setIsDirty(bool dirty) override { m_bOwnDirty = dirty; }

private:
    bool m_bOwnDirty = false;
};

}  // namespace KelVG
