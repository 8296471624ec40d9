// The frame timer of the GL view (stands in for the display link); see DisplayLink.h.
#include "oskit/DisplayLink.h"

#include <algorithm>

namespace oskit {

DisplayLink::DisplayLink(RunLoop& loop, int preferredFps, std::function<void()> onFrame)
    : m_nFps(preferredFps <= 0 ? kDisplayRate : std::min(preferredFps, kDisplayRate)) {
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / m_nFps;
    auto frame = std::make_shared<std::function<void()>>(std::move(onFrame));
    m_pTimer = loop.addTimer(interval, true, [frame](Timer&) {
        if (*frame) (*frame)();
    });
    // A jump of the clock does not replay the frames in between.
    if (m_pTimer) m_pTimer->setSkippedByAdvance(true);
    // The first frame comes as soon as the loop runs, not an interval later: a start
    // shows its first picture once it is ready.
    m_pFirst = loop.addTimer(Clock::duration::zero(), false, [frame](Timer&) {
        if (*frame) (*frame)();
    });
}

void DisplayLink::invalidate() {
    for (std::shared_ptr<Timer>* timer : {&m_pFirst, &m_pTimer}) {
        if (*timer) (*timer)->invalidate();
        timer->reset();
    }
}

}  // namespace oskit
