// The ring of pulsing dots; see TCProgressDP.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCProgressDP.h"

#include <chrono>
#include <cmath>
#include <numbers>

std::shared_ptr<TCProgressDP> TCProgressDP::create(const oskit::Rect& frame) {
    // The object gets its shared_ptr before anything else runs, because showWithTitle calls
    // shared_from_this, which throws on an object without an owner.
    std::shared_ptr<TCProgressDP> view(new TCProgressDP(frame));
    view->initLoadView();
    return view;
}

void TCProgressDP::initLoadView() {
    const oskit::Rect bounds = this->bounds();
    m_pReplicator = std::make_shared<oskit::View>(bounds);
    m_pReplicator->setUserInteractionEnabled(false);
    // The first dot's place; each next one is turned 40 degrees further about the centre.
    const oskit::Point first{bounds.width / 2 + kDotSize / 2, 10 + kDotSize / 2};
    const oskit::Point centre = bounds.center();
    for (int i = 0; i < kDots; ++i) {
        // The full turn is split evenly by kDots, so the last dot stops one step short of the
        // first instead of landing on it.
        const double angle = 2 * std::numbers::pi * i / kDots;
        // The offset from the centre is rotated by the angle. For i = 0 the cosine is 1 and the
        // sine 0, which gives the first place itself. As y grows downwards, larger angles go
        // clockwise: a quarter turn takes an offset of (0, -30) to (30, 0).
        const double dx = first.x - centre.x, dy = first.y - centre.y;
        auto dot = std::make_shared<oskit::View>(oskit::Rect{0, 0, kDotSize, kDotSize});
        dot->setCenter({centre.x + dx * std::cos(angle) - dy * std::sin(angle),
                        centre.y + dx * std::sin(angle) + dy * std::cos(angle)});
        dot->setCornerRadius(kDotSize / 2);
        dot->setBackgroundColor({0.5, 0.5, 0.5, 1});
        dot->setScale(0);  // scaled to nothing until the pulse starts
        m_pReplicator->addSubview(dot);
        m_vDots.push_back(dot);
    }
    addSubview(m_pReplicator);
}

// Works on the dots initLoadView made. dismiss empties that list, so a later call has no dot to
// animate.
void TCProgressDP::show() {
    m_bPulsing = true;
    // Each dot shrinks from whole to nothing, again and again, a step behind the one
    // before it, so that the pulse runs round the ring.
    const double now = oskit::View::animationTime();
    // All dots count from the one time read above, so their spacing stays exact: dot 0 starts at
    // now and dot 2 two delays later.
    for (size_t i = 0; i < m_vDots.size(); ++i) {
        m_vDots[i]->setScaleAnimation(oskit::ScaleAnimation{1, 0, kPulseSeconds, now + instanceDelay() * double(i)});
    }
}

void TCProgressDP::showWithTitle(const std::string& title) {
    m_sTitle = title;
    show();
    const oskit::SystemFont font{15, false};
    // The ring fills the view's bounds, so in a view 100 high the caption starts at y 108, below
    // the view's own area; clipping the view to its bounds would hide it. After dismiss there is
    // no ring, and the view's own frame is used.
    const double below = m_pReplicator ? m_pReplicator->frame().y + m_pReplicator->frame().height : frame().height;
    const double width = m_pReplicator ? m_pReplicator->frame().width : frame().width;
    auto label = std::make_shared<oskit::Label>();
    label->setFont(font);
    label->setTextColor({0.5, 0.5, 0.5, 1});
    label->setTextAlignment(oskit::TextAlignment::Center);
    label->setText(m_sTitle + "...");
    // The tag is the caption's step, which changeLable reads and advances; another value would
    // stop the text from changing.
    label->setTag(0);
    label->setAccessibilityIdentifier("label");
    oskit::LaidOutText laid;
    // The height of one line, rounded up so that no part of a point is cut off; 18 stands in when
    // the text cannot be laid out.
    const double height = oskit::Label::layOut(label->text(), font, width, laid) ? std::ceil(laid.lineHeight) : 18;
    label->setFrame({0, below + 8, width, height});
    addSubview(label);
    m_pLabel = label;
    // A timer left from an earlier call is stopped first, or two would advance the same tag and
    // the dots would change too fast.
    if (auto timer = m_pTimer.lock()) timer->invalidate();
    if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
        const auto interval = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(kCaptionSeconds));
        // The timer holds the view until dismiss stops it.
        auto self = std::static_pointer_cast<TCProgressDP>(shared_from_this());
        m_pTimer = main->addTimer(interval, true, [self](oskit::Timer&) { self->changeLable(); });
    }
}

// The tag names the step to show next. The caption starts as "..." with tag 0, so the first tick
// writes "..." again, the next ones ".." and ".", and the fourth returns to "...". Once the label
// is gone, a tick does nothing.
void TCProgressDP::changeLable() {
    std::shared_ptr<oskit::Label> label = m_pLabel.lock();
    if (!label) return;
    switch (label->tag()) {
        case 0:
            label->setText(m_sTitle + "...");
            label->setTag(1);
            break;
        case 1:
            label->setText(m_sTitle + "..");
            label->setTag(2);
            break;
        case 2:
            label->setText(m_sTitle + ".");
            label->setTag(0);
            break;
        default: break;
    }
}

// Ends the ring and the caption but leaves this view in its superview; taking it out is up to the
// caller. The timer is stopped last because its action holds the view and may be its last owner,
// so no member should be used after that.
void TCProgressDP::dismiss() {
    m_bPulsing = false;
    if (m_pReplicator) m_pReplicator->removeFromSuperview();
    m_pReplicator.reset();
    m_vDots.clear();
    if (std::shared_ptr<oskit::Label> label = m_pLabel.lock()) label->removeFromSuperview();
    if (auto timer = m_pTimer.lock()) timer->invalidate();
}
