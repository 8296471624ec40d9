#include "platform/UIAssistantTouchMainButton.h"

#include <algorithm>

#include "platform/UIAssistantTouch.h"

UIAssistantTouchMainButton::UIAssistantTouchMainButton(const oskit::Rect& frame, UIAssistantTouch* touchView)
    : oskit::Button(frame), m_pTouchView(touchView) {
    m_pPan = std::make_shared<oskit::PanGestureRecognizer>([this](oskit::GestureRecognizer& g) { pan(g); });
    addGestureRecognizer(m_pPan);
}

void UIAssistantTouchMainButton::pan(oskit::GestureRecognizer& pan) {
    oskit::View* parent = superview();
    if (parent == nullptr || m_pTouchView == nullptr) return;
    m_pTouchView->updateMainButtonImage();
    setSelected(false);
    m_pTouchView->m_pPanelView->setHidden(true);

    // The finger's position, held so that the whole button stays inside the parent.
    const oskit::Rect area = parent->bounds();
    const double halfWidth = bounds().width / 2;
    const double halfHeight = bounds().height / 2;
    const oskit::Point at = pan.locationInView(parent);
    setCenter({std::clamp(at.x, halfWidth, std::max(halfWidth, area.width - halfWidth)),
               std::clamp(at.y, halfHeight, std::max(halfHeight, area.height - halfHeight))});

    if (pan.state() != oskit::GestureRecognizer::State::Ended) return;
    // Released: slide to the nearer side edge; the exact middle counts as the right half.
    oskit::View::animate(
        0.25,
        [this, area, halfWidth] {
            const double x = center().x < area.width / 2 ? halfWidth : area.width - halfWidth;
            setCenter({x, center().y});
        },
        [weak = weak_from_this()](bool) {
            // The completion comes later: the button may have gone by then.
            auto self = std::static_pointer_cast<UIAssistantTouchMainButton>(weak.lock());
            if (self && self->m_pTouchView != nullptr) self->m_pTouchView->updateMainButtonImage();
        });
}
