// The frame timer of the GL view (stands in for the display link); see DisplayLink.h.
#include "oskit/DisplayLink.h"

#include <algorithm>

namespace oskit {

DisplayLink::DisplayLink(RunLoop& loop, int preferredFps, std::function<void()> onFrame)
    : m_nFps(preferredFps <= 0 ? kDisplayRate : std::min(preferredFps, kDisplayRate)) {
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / m_nFps;
    m_pTimer = loop.addTimer(interval, true, [fn = std::move(onFrame)](Timer&) {
        if (fn) fn();
    });
    // A jump of the clock does not replay the frames in between.
    if (m_pTimer) m_pTimer->setSkippedByAdvance(true);
}

void DisplayLink::invalidate() {
    if (m_pTimer) m_pTimer->invalidate();
    m_pTimer.reset();
}

}  // namespace oskit
