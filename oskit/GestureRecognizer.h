#pragma once
// Stands in for UIGestureRecognizer, UIPanGestureRecognizer and UITapGestureRecognizer. A recogniser belongs to
// the view it was added to and sees the touches of that view (and of the views inside
// it) before they are delivered; once it recognises its gesture, the views stop
// receiving those touches (they get touchesCancelled instead), as with UIKit's
// cancelsTouchesInView. Its action runs at every change of state the gesture reports:
// began, changed, ended, cancelled. Main thread only.
#include <functional>
#include <memory>

#include "oskit/Touch.h"
#include "oskit/View.h"

namespace oskit {

class GestureRecognizer {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled };

    explicit GestureRecognizer(std::function<void(GestureRecognizer&)> action) : m_fnAction(std::move(action)) {}
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    State state() const { return m_eState; }
    // The view it was added to; null before that or once the view is gone.
    View* view() const { return m_pView; }
    // The location of the gesture's touch in the view's coordinates (the screen's for null).
    Point locationInView(const View* view) const;
    // Whether the gesture is under way, so its touches no longer reach the views.
    bool isRecognized() const { return m_eState == State::Began || m_eState == State::Changed; }

    // Fed by the touch dispatcher with the touches of one event in each phase.
    virtual void touchesBegan(const TouchSet& touches) = 0;
    virtual void touchesMoved(const TouchSet& touches) = 0;
    virtual void touchesEnded(const TouchSet& touches) = 0;
    virtual void touchesCancelled(const TouchSet& touches) = 0;

protected:
    // Moves to the state and runs the action; Ended and Cancelled then go back to
    // Possible, ready for the next gesture.
    void report(State state);
    // Whether touches hold the touch the gesture follows.
    bool follows(const TouchSet& touches) const;
    std::shared_ptr<Touch> m_pTouch;  // the touch the gesture follows

private:
    friend class View;
    std::function<void(GestureRecognizer&)> m_fnAction;
    State m_eState = State::Possible;
    View* m_pView = nullptr;
};

// A drag: begins once its touch has moved kMinimumDistance points from where it went
// down, then reports every move and the touch's lifting. It follows the first touch
// that goes down while it waits.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 10.0;

    using GestureRecognizer::GestureRecognizer;

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

private:
    Point m_kStart;
};

// A tap: one touch that goes up again within kMaximumDistance points of where it went
// down. It reports Ended once, as the touch lifts; a touch that wandered off, or was
// cancelled, is no tap. The views under it still see the touch.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMaximumDistance = 10.0;
    using GestureRecognizer::GestureRecognizer;
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

private:
    bool wandered() const;
    Point m_kStart;
};

}  // namespace oskit
