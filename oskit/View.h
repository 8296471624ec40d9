#pragma once
// Stands in for UIView: a headless view tree. A view has a frame in its parent's
// coordinates (points), a hidden flag, an alpha, a user-interaction switch, the looks of
// its layer (background colour, corner radius, border), a tag, an accessibility
// identifier (the name the harness finds it by) and ordered subviews, the last on top;
// parents hold their subviews. The view classes keep state only: the painter reads the
// tree when the screen is read. Tests and the harness touch it as a user would through
// hitTest, which answers the view a touch at a point would reach, as UIKit's does.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/Color.h"
#include "oskit/Touch.h"

namespace oskit {

class GestureRecognizer;
class ViewController;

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

// The corners of a view's layer that its corner radius rounds.
enum Corner : unsigned {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 8,
    kAllCorners = 15,
};

// A layer's shadow: the shape of the view's rounded box in the colour at the opacity,
// blurred by the radius and moved by the offset (points), drawn behind the view and not
// cut by its bounds. None while the opacity is 0.
struct Shadow {
    Color color{0, 0, 0, 1};
    double opacity = 0;
    double radius = 3;
    Point offset{0, -3};
};

// A layer animation of a view's scale ("transform.scale"): from `from` to `to` over
// `duration` seconds, eased in and out, started at `begin` (seconds of the clock the
// views are drawn by, View::animationTime) and repeated without end.
struct ScaleAnimation {
    double from = 1;
    double to = 1;
    double duration = 0;
    double begin = 0;
};

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {}) : m_kFrame(frame) {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& frame() const { return m_kFrame; }
    // A view a controller owns tells it (ViewController::viewDidLayoutSubviews).
    void setFrame(const Rect& frame);
    // The view's own coordinates: its origin and its frame's size.
    Rect bounds() const { return {0, 0, m_kFrame.width, m_kFrame.height}; }
    Point center() const { return m_kFrame.center(); }
    // Moves the frame so that its centre is at p, keeping its size.
    void setCenter(Point p);

    bool isHidden() const { return m_bHidden; }
    virtual void setHidden(bool hidden);
    double alpha() const { return m_dAlpha; }
    void setAlpha(double alpha) { m_dAlpha = alpha; }
    bool isUserInteractionEnabled() const { return m_bUserInteraction; }
    void setUserInteractionEnabled(bool on) { m_bUserInteraction = on; }
    // Controls (buttons, fields) ignore touches while disabled; they still take them from
    // the views below. Views that are no controls stay enabled.
    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool enabled) { m_bEnabled = enabled; }

    // ---- Looks ----
    // Clear unless set.
    const Color& backgroundColor() const { return m_kBackground; }
    void setBackgroundColor(const Color& color) { m_kBackground = color; }
    double cornerRadius() const { return m_dCornerRadius; }
    void setCornerRadius(double radius) { m_dCornerRadius = radius; }
    // Which corners the radius rounds (a mask of Corner; all unless set).
    unsigned roundedCorners() const { return m_nCorners; }
    void setRoundedCorners(unsigned corners) { m_nCorners = corners & kAllCorners; }
    const Shadow& shadow() const { return m_kShadow; }
    void setShadow(const Shadow& shadow) { m_kShadow = shadow; }
    // The view turned about its centre by the angle (radians, clockwise on the screen),
    // as a rotation transform does; the frame stays where it was, touches are not turned.
    double rotation() const { return m_dRotation; }
    void setRotation(double radians) { m_dRotation = radians; }
    // The view drawn scaled about its centre by the factor (a scale transform; 1 unless
    // set, 0 draws nothing); like the rotation, it moves neither the frame nor touches.
    double scale() const { return m_dScale; }
    void setScale(double factor) { m_dScale = factor; }
    // The running animation of the scale, if any; it shows in place of the scale from its
    // begin on.
    const std::optional<ScaleAnimation>& scaleAnimation() const { return m_kScaleAnimation; }
    void setScaleAnimation(std::optional<ScaleAnimation> animation) { m_kScaleAnimation = animation; }
    // The scale shown at the time (seconds, as View::animationTime counts them).
    double presentedScale(double seconds) const;
    // Now, in seconds of the main run loop's clock (the steady clock without a main loop):
    // the time the painter draws animations at.
    static double animationTime();
    const Color& borderColor() const { return m_kBorderColor; }
    void setBorderColor(const Color& color) { m_kBorderColor = color; }
    double borderWidth() const { return m_dBorderWidth; }
    void setBorderWidth(double width) { m_dBorderWidth = width; }
    // Whether subviews are cut to this view's bounds (drawn and touched only inside).
    bool clipsToBounds() const { return m_bClips; }
    void setClipsToBounds(bool clips) { m_bClips = clips; }
    // Whether the view says it paints every pixel of its bounds (UIView's opaque, on
    // unless cleared). Kept for those who ask, such as overlays choosing a window.
    bool isOpaque() const { return m_bOpaque; }
    void setOpaque(bool opaque) { m_bOpaque = opaque; }

    // ---- Names ----
    // 0 unless set.
    int tag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }
    // The first view of the subtree (this one, then depth first) with the tag; null when none.
    View* viewWithTag(int tag);
    const std::string& accessibilityIdentifier() const { return m_sIdentifier; }
    void setAccessibilityIdentifier(std::string id) { m_sIdentifier = std::move(id); }
    // The class name a view is known by when it has no identifier ("View", "Button",
    // ...); subclasses that stand for a screen's own class answer that class's name.
    virtual const char* className() const { return "View"; }
    // The controller whose view this is (set by the controller), or null.
    ViewController* viewController() const { return m_pController; }
    void setViewController(ViewController* controller) { m_pController = controller; }
    // A view that stands for a screen of its own (a form, a panel shown over others)
    // writes the event "screen" {"name", "action"} as a controller's view does: "show"
    // once it lies in a parent and is not hidden, "hide" once it leaves, is hidden, or
    // ends while shown (with its parent, its window).
    void setScreenName(std::string name);
    const std::string& screenName() const { return m_sScreen; }

    // Adds the view on top of the subviews; a view that has a parent leaves it first.
    // Adding a view to itself or to one of its own subviews does nothing.
    virtual void addSubview(const std::shared_ptr<View>& view);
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

    // Animates the changes that animations makes to views. No frames in between are
    // shown: the changes take effect at once, and the completion runs (with true,
    // finished) once the duration has passed on the main run loop (a duration of 0: on
    // its next turn), as a timer, so the harness's "advance" reaches it. Without a main
    // run loop it runs before animate returns. A completion that must not outlive a view
    // holds the view weakly.
    static void animate(double duration, const std::function<void()>& animations,
                        const std::function<void(bool finished)>& completion = {});
    // Runs fn on the main run loop after the given seconds (at once without a main loop).
    static void afterDelay(double seconds, std::function<void()> fn);

protected:
    // Called after setFrame changed the frame (views that follow their size).
    virtual void frameChanged() {}

private:
    // Writes the screen's "show" or "hide" when it comes or goes.
    void screenChanged();

    Rect m_kFrame;
    bool m_bHidden = false;
    double m_dAlpha = 1.0;
    bool m_bUserInteraction = true;
    bool m_bEnabled = true;
    Color m_kBackground{0, 0, 0, 0};
    double m_dCornerRadius = 0;
    unsigned m_nCorners = kAllCorners;
    Shadow m_kShadow;
    double m_dRotation = 0;
    double m_dScale = 1;
    std::optional<ScaleAnimation> m_kScaleAnimation;
    Color m_kBorderColor{0, 0, 0, 1};
    double m_dBorderWidth = 0;
    bool m_bClips = false;
    bool m_bOpaque = true;
    int m_nTag = 0;
    std::string m_sIdentifier;
    ViewController* m_pController = nullptr;  // the controller holds this view
    std::string m_sScreen;
    bool m_bScreenShown = false;
    View* m_pSuperview = nullptr;
    std::vector<std::shared_ptr<View>> m_vSubviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_vGestures;
};

}  // namespace oskit
