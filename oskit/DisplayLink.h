#pragma once
// Stands in for the display link behind GLKViewController, which calls the view's draw
// at the preferred frame rate capped at the display's refresh rate. On Linux there is no
// display to follow: a repeating timer on the given run loop ticks at min(preferred,
// 60) frames a second, skipping frames the loop was too busy for. It has no vsync and
// no frame timestamps.
#include <functional>
#include <memory>

#include "oskit/RunLoop.h"

namespace oskit {

class DisplayLink {
public:
    static constexpr int kDisplayRate = 60;

    // Starts ticking at once: the first frame as soon as the loop runs, the next an
    // interval after the link was made. preferredFps of 0 or less means the display's rate.
    DisplayLink(RunLoop& loop, int preferredFps, std::function<void()> onFrame);
    ~DisplayLink() { invalidate(); }
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    int framesPerSecond() const { return m_nFps; }
    void invalidate();

private:
    int m_nFps;
    std::shared_ptr<Timer> m_pFirst;  // the frame at once
    std::shared_ptr<Timer> m_pTimer;
};

}  // namespace oskit
