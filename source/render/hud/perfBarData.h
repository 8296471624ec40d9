#pragma once
// A bar series of the performance display: when work of recent frames happened. Each
// sample is a time (milliseconds, the frame's start) with a start and a length, oldest
// first, at most the series' sample limit. Drawn as columns over the last 1670 ms.
//
// The registry's lock (JCPerfHUD) guards the samples: it feeds, resizes and draws a
// registered series with that lock held.
#include <cstdint>
#include <vector>

#include "common/util/JCRing.h"
#include "render/hud/PerfDataBase.h"

namespace omsa {

class perfBarData : public PerfDataBase {
public:
    struct Record {
        double m_dTime;
        float m_fStart;
        float m_fLength;
    };

    // A bar width of 0 or below is chosen from the graph width when drawing.
    perfBarData(int id, uint32_t colour, const char* name, float scale, float barWidth);

    // Appends {time, start, end - start}, dropping the oldest beyond the limit.
    void addData(double time, float start, float end);
    void setMaxDataNum(int n) override;
    void drawData(JCPerfDataRender* render) override;

    // The samples, oldest first; takes the registry's lock.
    std::vector<Record> getSamples();

    float m_fBarWidth;

private:
    JCRing<Record> m_kRing;
};

}  // namespace omsa
