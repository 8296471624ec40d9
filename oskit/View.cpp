/*
 * Keeps the view tree and answers questions about it: which view a point hits, where a point lies
 * in another view's coordinates, and which named screens are showing. A parent owns its subviews
 * through shared pointers, while each subview points back with a plain pointer that has to be
 * cleared whenever the two part. Hiding, naming, adding and removing a view all end in
 * screenChanged, which tells ViewController when a named view appears or goes. Delayed work and
 * animation time come from the main run loop when there is one.
 */
#include "oskit/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "oskit/GestureRecognizer.h"
#include "oskit/RunLoop.h"
#include "oskit/ViewController.h"

namespace oskit {

View::~View() {
    // Subviews that outlive their parent (held elsewhere) no longer point at it.
    for (const auto& view : m_vSubviews) {
        // The pointer is cleared first because screenChanged reads it to decide whether the
        // subview still shows.
        view->m_pSuperview = nullptr;
        view->screenChanged();
    }
    // A recogniser held elsewhere can then join another view, as addGestureRecognizer refuses one
    // that still has a view.
    for (const auto& g : m_vGestures) g->m_pView = nullptr;
    if (m_bScreenShown) ViewController::recordScreen(m_sScreen, false);
}

void View::setHidden(bool hidden) {
    m_bHidden = hidden;
    screenChanged();
}

void View::setScreenName(std::string name) {
    // The old name is reported gone before it is overwritten; with the flag reset, screenChanged
    // reports the new name if the view is showing.
    if (m_bScreenShown) ViewController::recordScreen(m_sScreen, false);
    m_bScreenShown = false;
    m_sScreen = std::move(name);
    screenChanged();
}

// Reports only when the state flips, so each appearance is matched by one disappearance. Showing
// here means having a name and a superview and not being hidden itself; the ancestors' hidden
// flags are not consulted.
void View::screenChanged() {
    const bool shown = !m_sScreen.empty() && m_pSuperview != nullptr && !m_bHidden;
    if (shown == m_bScreenShown) return;
    m_bScreenShown = shown;
    ViewController::recordScreen(m_sScreen, shown);
}

void View::setFrame(const Rect& frame) {
    // The sizes are compared before the frame is overwritten. A mere move calls frameChanged but
    // not the controller's viewDidResize.
    const bool resized = frame.width != m_kFrame.width || frame.height != m_kFrame.height;
    m_kFrame = frame;
    frameChanged();
    if (resized && m_pController != nullptr) m_pController->viewDidResize();
}

void View::setCenter(Point p) {
    m_kFrame.x = p.x - m_kFrame.width / 2;
    m_kFrame.y = p.y - m_kFrame.height / 2;
}

// A view counts as its own descendant; addSubview and TouchDispatcher rely on this.
bool View::isDescendantOf(const View& view) const {
    for (const View* v = this; v != nullptr; v = v->m_pSuperview) {
        if (v == &view) return true;
    }
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    // Refusing the view itself and its ancestors keeps the tree free of cycles, on which the walks
    // up and down it would never end.
    if (!view || isDescendantOf(*view)) return;
    std::shared_ptr<View> keep = view;  // removeFromSuperview may drop the last reference
    // Leaving the old parent first keeps a view in one list at a time; adding a subview again
    // moves it to the front.
    keep->removeFromSuperview();
    keep->m_pSuperview = this;
    m_vSubviews.push_back(keep);
    keep->screenChanged();
}

void View::removeFromSuperview() {
    View* parent = m_pSuperview;
    if (parent == nullptr) return;
    m_pSuperview = nullptr;
    // Reported before the erase, since this view may no longer exist after it.
    screenChanged();
    auto& list = parent->m_vSubviews;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; });
    if (it != list.end()) list.erase(it);  // may destroy this view: touch nothing after
}

// p is in this view's own coordinates. The last subview is frontmost and is asked first. A point
// that fails pointInside here never reaches the subviews, even one that extends beyond this view.
View* View::hitTest(Point p) {
    if (m_bHidden || !m_bUserInteraction || m_dAlpha < 0.01 || !pointInside(p)) return nullptr;
    for (auto it = m_vSubviews.rbegin(); it != m_vSubviews.rend(); ++it) {
        View& sub = **it;
        const Point local{p.x - sub.m_kFrame.x, p.y - sub.m_kFrame.y};
        if (View* hit = sub.hitTest(local)) return hit;
    }
    return this;
}

// Adds up the frame origins but leaves out the topmost view's own: a view at (10, 20) inside one
// at (5, 5) under the root maps (1, 1) to (16, 26).
Point View::convertToRoot(Point p) const {
    for (const View* v = this; v->m_pSuperview != nullptr; v = v->m_pSuperview) {
        p.x += v->m_kFrame.x;
        p.y += v->m_kFrame.y;
    }
    return p;
}

Point View::convertFromRoot(Point p) const {
    const Point origin = convertToRoot({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

// Adds the topmost view's origin, which convertToRoot leaves out, so the result is in screen
// points.
Point View::convertToWindow(Point p) const {
    const View* root = this;
    while (root->m_pSuperview != nullptr) root = root->m_pSuperview;
    p = convertToRoot(p);
    return {p.x + root->m_kFrame.x, p.y + root->m_kFrame.y};
}

Point View::convertFromWindow(Point p) const {
    const Point origin = convertToWindow({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer || recognizer->m_pView != nullptr) return;
    recognizer->m_pView = this;
    m_vGestures.push_back(recognizer);
}

// Searches depth first, this view before its subviews, and returns the first match when several
// share a tag.
View* View::viewWithTag(int tag) {
    if (m_nTag == tag) return this;
    for (const auto& sub : m_vSubviews) {
        if (View* found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

double View::presentedScale(double seconds) const {
    // Written as a negated comparison so that a NaN time also gives the plain scale.
    if (!m_kScaleAnimation || !(seconds >= m_kScaleAnimation->begin)) return m_dScale;
    const ScaleAnimation& a = *m_kScaleAnimation;
    if (!(a.duration > 0)) return a.to;
    // The run repeats, starting over at from each time. From 1 to 2 over 2 seconds, half a second
    // in, t is 0.25 and eased is 0.15625, so the scale is 1.15625.
    const double t = std::fmod(seconds - a.begin, a.duration) / a.duration;
    // Ease in and out: slow at both ends of each run.
    const double eased = t * t * (3 - 2 * t);
    return a.from + (a.to - a.from) * eased;
}

double View::animationTime() {
    const std::shared_ptr<RunLoop> main = RunLoop::main();
    const Clock::time_point now = main ? main->clock().now() : Clock::steady()->now();
    return std::chrono::duration<double>(now.time_since_epoch()).count();
}

// The changes take effect at once, without steps in between; only the completion waits for the
// duration, and it is always given true.
void View::animate(double duration, const std::function<void()>& animations,
                   const std::function<void(bool)>& completion) {
    if (animations) animations();
    if (completion) afterDelay(duration, [completion] { completion(true); });
}

void View::afterDelay(double seconds, std::function<void()> fn) {
    const std::shared_ptr<RunLoop> main = RunLoop::main();
    // Without a main run loop nothing could fire a timer, so fn runs before this returns.
    if (!main) {
        fn();
        return;
    }
    const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
    main->addTimer(delay, false, [fn = std::move(fn)](Timer&) { fn(); });
}

}  // namespace oskit
