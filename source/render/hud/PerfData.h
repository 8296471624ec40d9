#pragma once
// A line series of the performance display: the latest samples, oldest first, at most
// the series' sample limit; a new sample beyond it drops the oldest. Drawn as a line
// whose newest sample sits at the graph's right edge.
//
// The registry's lock (JCPerfHUD) guards the samples: it feeds, resizes and draws a
// registered series with that lock held, so a frame's samples cost one taking of it.
#include <cstdint>
#include <vector>

#include "common/util/JCRing.h"
#include "render/hud/PerfDataBase.h"

namespace omsa {

class PerfData : public PerfDataBase {
public:
    PerfData(int id, uint32_t colour, const char* name);

    // Appends value, dropping the oldest sample when the limit is passed.
    void updateData(float value);
    // Keeps the newest n samples at most from now on.
    void setMaxDataNum(int n) override;
    void drawData(JCPerfDataRender* render) override;

    // The samples, oldest first; takes the registry's lock.
    std::vector<float> getSamples();

    // Kept from registration; not drawn.
    float m_fExtra = 0.f;

private:
    // The samples in a ring of the limit's size.
    JCRing<float> m_kRing;
};

}  // namespace omsa
