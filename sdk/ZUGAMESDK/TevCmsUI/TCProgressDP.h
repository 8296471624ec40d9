#pragma once
// A ring of nine pulsing grey dots with an animated caption ("TITLE...", "TITLE..",
// "TITLE." in turn every 0.2 s on the main run loop). The dots are views placed around
// the view's centre, 40 degrees apart, scaled to nothing until the ring pulses: then
// each shrinks from whole to nothing in 0.7 s, eased, over and over, each a ninth of
// that behind the one before. The caption's timer keeps the view until dismiss stops
// it. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "oskit/Label.h"
#include "oskit/RunLoop.h"
#include "oskit/View.h"

class TCProgressDP : public oskit::View {
public:
    static constexpr int kDots = 9;
    static constexpr double kDotSize = 13;
    static constexpr double kPulseSeconds = 0.7;
    static constexpr double kCaptionSeconds = 0.2;

    static std::shared_ptr<TCProgressDP> create(const oskit::Rect& frame);
    const char* className() const override { return "TCProgressDP"; }

    // The dots pulse.
    void show();
    // The dots pulse and the caption runs below them.
    void showWithTitle(const std::string& title);
    // The caption's next step.
    void changeLable();
    // The dots, the caption and its timer go.
    void dismiss();

    bool isPulsing() const { return m_bPulsing; }
    const std::string& title() const { return m_sTitle; }
    // The caption while it shows, else null.
    std::shared_ptr<oskit::Label> label() const { return m_pLabel.lock(); }
    // Each dot's delay behind the first in the pulse.
    static double instanceDelay() { return kPulseSeconds / kDots; }

private:
    explicit TCProgressDP(const oskit::Rect& frame) : oskit::View(frame) {}
    void initLoadView();

    std::shared_ptr<oskit::View> m_pReplicator;  // the ring; null once dismissed
    std::vector<std::shared_ptr<oskit::View>> m_vDots;
    std::weak_ptr<oskit::Label> m_pLabel;
    std::weak_ptr<oskit::Timer> m_pTimer;  // the run loop holds it
    std::string m_sTitle;
    bool m_bPulsing = false;
};
