#pragma once
// Stands in for UIView: a headless view tree. A view has a frame in its parent's
// coordinates (points), a hidden flag, an alpha, a user-interaction switch and ordered
// subviews, the last on top; parents hold their subviews. Nothing is drawn: tests and the
// harness read the tree, and touch it as a user would through hitTest, which answers
// the view a touch at a point would reach, as UIKit's does.
#include <functional>
#include <memory>
#include <vector>

#include "oskit/Touch.h"

namespace oskit {

class GestureRecognizer;

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
    // Edges left and top inside, right and bottom outside.
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Point center() const { return {x + width / 2, y + height / 2}; }
};

class View {
public:
    explicit View(const Rect& frame = {}) : m_kFrame(frame) {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& frame() const { return m_kFrame; }
    void setFrame(const Rect& frame) { m_kFrame = frame; }
    // The view's own coordinates: its origin and its frame's size.
    Rect bounds() const { return {0, 0, m_kFrame.width, m_kFrame.height}; }
    Point center() const { return m_kFrame.center(); }
    // Moves the frame so that its centre is at p, keeping its size.
    void setCenter(Point p);

    bool isHidden() const { return m_bHidden; }
    void setHidden(bool hidden) { m_bHidden = hidden; }
    double alpha() const { return m_dAlpha; }
    void setAlpha(double alpha) { m_dAlpha = alpha; }
    bool isUserInteractionEnabled() const { return m_bUserInteraction; }
    void setUserInteractionEnabled(bool on) { m_bUserInteraction = on; }

    // Adds the view on top of the subviews; a view that has a parent leaves it first.
    // Adding a view to itself or to one of its own subviews does nothing.
    void addSubview(const std::shared_ptr<View>& view);
    // Leaves the parent; the parent's reference goes, so the view may end here.
    void removeFromSuperview();
    View* superview() const { return m_pSuperview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_vSubviews; }
    // Whether this view is the view or one of its ancestors.
    bool isDescendantOf(const View& view) const;

    // Whether the point, in the view's own coordinates, lies within its bounds.
    virtual bool pointInside(Point p) const { return bounds().contains(p); }
    // The deepest visible, interactive view under the point (in this view's own
    // coordinates), searching subviews from the top; null when the point is outside, or
    // this view is hidden, not interactive or nearly transparent (alpha below 0.01).
    virtual View* hitTest(Point p);
    // A point of this view's coordinates in those of the root of its tree.
    Point convertToRoot(Point p) const;
    // A point of the root's coordinates in this view's.
    Point convertFromRoot(Point p) const;
    // The window's (the screen's) coordinates: the root's frame places the root on the
    // screen, so a window point is a root point moved by the origin of that frame.
    Point convertToWindow(Point p) const;
    Point convertFromWindow(Point p) const;

    // ---- Touches (see TouchDispatcher.h) ----

    // The touch's location in this view's coordinates (touches are placed on the screen).
    Point locationOfTouch(const Touch& touch) const { return convertFromWindow({touch.x(), touch.y()}); }
    // The touches of one event that went down on this view, moved, went up or were
    // cancelled. Views that take no touches ignore them.
    virtual void touchesBegan(const TouchSet&, const TouchEvent&) {}
    virtual void touchesMoved(const TouchSet&, const TouchEvent&) {}
    virtual void touchesEnded(const TouchSet&, const TouchEvent&) {}
    virtual void touchesCancelled(const TouchSet&, const TouchEvent&) {}
    // Gesture recognisers see the view's touches before the view does; the view holds them.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_vGestures; }

    // Animates the changes that animations makes to views. Nothing is drawn, so there are
    // no frames in between to show: the changes take effect at once, the completion runs
    // (with true, finished) before animate returns, and the duration is not waited for.
    // This keeps whatever follows an animation deterministic for tests and the harness.
    static void animate(double duration, const std::function<void()>& animations,
                        const std::function<void(bool finished)>& completion = {});

private:
    Rect m_kFrame;
    bool m_bHidden = false;
    double m_dAlpha = 1.0;
    bool m_bUserInteraction = true;
    View* m_pSuperview = nullptr;
    std::vector<std::shared_ptr<View>> m_vSubviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_vGestures;
};

}  // namespace oskit
