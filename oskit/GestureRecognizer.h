#pragma once
// Stands in for UIGestureRecognizer, UIPanGestureRecognizer,
// UIScreenEdgePanGestureRecognizer and UITapGestureRecognizer. A recogniser belongs to
// the view it was added to and sees the touches of that view (and of the views inside
// it) before they are delivered; once it recognises its gesture, the views stop
// receiving those touches (they get touchesCancelled instead), as with UIKit's
// cancelsTouchesInView. Its action runs at every change of state the gesture reports:
// began, changed, ended, cancelled. A recogniser may be asked, as its delegate's
// gestureRecognizerShouldBegin: would be, whether its gesture may begin; refused, the
// touch is not its. Main thread only.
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
    // Asked each time the gesture would begin; none lets every gesture begin.
    void setShouldBegin(std::function<bool(GestureRecognizer&)> fn) { m_fnShouldBegin = std::move(fn); }
    // Whether, once recognised, the gesture ends the others following its touches (the
    // screen-edge pan does, as UIKit's other recognisers fail for it).
    virtual bool excludesOthers() const { return false; }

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
    // Began when the gesture may begin; otherwise the touch is let go, and false.
    bool begin();
    std::shared_ptr<Touch> m_pTouch;  // the touch the gesture follows

private:
    friend class View;
    std::function<void(GestureRecognizer&)> m_fnAction;
    std::function<bool(GestureRecognizer&)> m_fnShouldBegin;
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

protected:
    Point m_kStart;
};

// A drag from the screen's left edge to the right: a touch that went down within
// kEdgeWidth points of the edge begins it once it has moved kMinimumDistance points,
// more to the right than up or down; a touch that went down elsewhere, or moved
// otherwise first, is not its. Then it reports every move and the lifting, as a pan.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    static constexpr double kEdgeWidth = 20.0;

    using PanGestureRecognizer::PanGestureRecognizer;
    bool excludesOthers() const override { return true; }

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    // How far the touch has moved from where it went down, on the screen.
    Point translation() const;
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
