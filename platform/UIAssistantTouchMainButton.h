#pragma once
// The assistant's draggable button. A drag closes the assistant's panel and moves the
// button with the finger, kept wholly inside the assistant; when the finger lifts, the
// button slides to the nearer side edge. Main thread only.
#include <memory>

#include "oskit/Button.h"
#include "oskit/GestureRecognizer.h"

class UIAssistantTouch;

class UIAssistantTouchMainButton : public oskit::Button {
public:
    // The assistant is borrowed: it holds the button and outlives it in its tree.
    UIAssistantTouchMainButton(const oskit::Rect& frame, UIAssistantTouch* touchView);

    // The drag's every step: began, changed, ended (and cancelled).
    void pan(oskit::GestureRecognizer& pan);

    UIAssistantTouch* m_pTouchView;
    std::shared_ptr<oskit::PanGestureRecognizer> m_pPan;
};
