#pragma once
// Stands in for UIViewController: the owner of a screen's view. On Linux, as on iOS, the
// view is made on first use (loadView, then viewDidLoad); the controller hears will and
// did appear and disappear as its view comes onto the screen (its window shown, pushed,
// presented, its tab chosen) and goes; children (containers' pages) hear them with their
// parent. A controller presents another over its window and dismisses it; animated
// present and dismiss take kTransitionSeconds on the main run loop: the views are in
// their end place at once, the did-callbacks and the completion come when the time is
// up, and reach nothing when the controller has gone by then. Every controller that is
// a screen (not a container) writes "screen" {"name": its class, "action": "show" or
// "hide"} to the event log as it appears and disappears. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Image.h"
#include "oskit/View.h"

namespace oskit {

class NavigationController;
class TabBarController;

// UIBarButtonItem: a title or an image, and the action a tap runs; or a view of its own
// (initWithCustomView:), which then takes its own touches.
struct BarButtonItem {
    std::shared_ptr<View> customView;
    std::string title;
    std::shared_ptr<const Image> image;
    std::function<void()> action;
    // The name the harness finds its button by (the action's name).
    std::string identifier;
};

// UINavigationItem: what the navigation bar shows while the controller is on top.
struct NavigationItem {
    std::string title;  // the controller's title when empty
    std::shared_ptr<View> titleView;
    std::vector<BarButtonItem> leftBarButtonItems;
    std::vector<BarButtonItem> rightBarButtonItems;
};

// UITabBarItem: a tab's title and its pictures when not chosen and when chosen.
struct TabBarItem {
    std::string title;
    std::shared_ptr<const Image> image;
    std::shared_ptr<const Image> selectedImage;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double kTransitionSeconds = 0.3;
    enum class PresentationStyle {
        FullScreen,      // the presenter disappears under it
        OverFullScreen,  // the presenter stays on screen under it
    };

    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return m_pView != nullptr; }
    // Makes the view: a plain view the size of the main screen unless overridden.
    virtual void loadView();
    // Called from loadView: the controller's view.
    void setView(std::shared_ptr<View> view) { m_pView = std::move(view); }
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // Called once the view has loaded, each time its size changes after that (a container
    // lays it out) and as it appears: a screen lays out here what fills the area its bars
    // leave (contentArea).
    virtual void viewDidLayoutSubviews() {}
    // The part of the view that the bars of its containers leave in sight: below the
    // navigation bar of the navigation controller it is in and above the tab bar of the
    // tab bar controller it is in, each while shown and lying over the view (the view's
    // bounds when none does), in the view's own coordinates. A page that fills its
    // screen fills this; a cover that dims the screen goes on the window or the tab bar
    // controller's view instead, over the bars.
    Rect contentArea();
    // The view's size changed (View::setFrame calls it).
    void viewDidResize();

    // The class a screen's controller is, for "screen" events and dumps.
    virtual const char* className() const { return "ViewController"; }
    // Containers are no screens of their own: their pages are.
    virtual bool isScreen() const { return true; }

    const std::string& title() const { return m_sTitle; }
    void setTitle(std::string title) { m_sTitle = std::move(title); }
    NavigationItem& navigationItem() { return m_kNavigationItem; }
    // While a controller with this set is in a navigation stack, the tab bar that holds
    // the stack is hidden.
    bool hidesBottomBarWhenPushed() const { return m_bHidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_bHidesBottomBar = hides; }

    // The rotation questions (UIInterfaceOrientationMask bits: portrait 2, upside down 4,
    // landscape left 16, right 8; orientations as Application's). Nothing on Linux turns
    // the screen, so they are answered only to those who ask.
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return 2 | 8 | 16; }
    virtual int preferredInterfaceOrientationForPresentation() const { return 1; }
    TabBarItem& tabBarItem() { return m_kTabBarItem; }

    // ---- Children ----
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_vChildren; }
    ViewController* parentViewController() const { return m_pParent; }
    // The nearest navigation or tab bar controller among the ancestors, or null.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // ---- Presentation ----
    PresentationStyle modalPresentationStyle() const { return m_ePresentation; }
    void setModalPresentationStyle(PresentationStyle style) { m_ePresentation = style; }
    // Presents the controller over everything this one's root ancestor has presented,
    // in that ancestor's window. A controller already presented or with a parent is
    // refused (false; nothing happens).
    bool presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presented (with all above it) or, when it presented
    // nothing, this controller itself; a child that is neither asks its parent. False
    // when there is nothing to dismiss.
    virtual bool dismissViewController(bool animated, std::function<void()> completion = {});
    const std::shared_ptr<ViewController>& presentedViewController() const { return m_pPresented; }
    ViewController* presentingViewController() const { return m_pPresenting; }

    // Whether the controller has appeared (did-appear came, did-disappear not since).
    bool isOnScreen() const { return m_eAppearance == Appearance::Appeared; }
    // Will-appear (or disappear) for the controller and the children on screen with it;
    // then, unless only beginning, did. Nothing when it is there already.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Both at once: what windows do as they are shown and hidden (with what the
    // controller presented).
    void setOnScreen(bool onScreen, bool animated);

    // Writes "screen" {"name", "action"} to the event log (views that stand for a screen
    // call it too).
    static void recordScreen(const std::string& name, bool shown);

protected:
    // The children that come and go with this controller: all of them unless a
    // container says otherwise.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return m_vChildren; }
    // Runs fn after the transition's time on the main run loop while this controller
    // lives (at once when not animated).
    void afterTransition(bool animated, std::function<void(ViewController&)> fn);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<View> m_pView;
    std::string m_sTitle;
    NavigationItem m_kNavigationItem;
    TabBarItem m_kTabBarItem;
    std::vector<std::shared_ptr<ViewController>> m_vChildren;
    ViewController* m_pParent = nullptr;  // the parent holds this one
    std::shared_ptr<ViewController> m_pPresented;
    ViewController* m_pPresenting = nullptr;  // holds this one
    PresentationStyle m_ePresentation = PresentationStyle::FullScreen;
    Appearance m_eAppearance = Appearance::Disappeared;
    bool m_bAnimatedTransition = false;
    bool m_bHidesBottomBar = false;
    bool m_bLoaded = false;  // viewDidLoad has run
};

}  // namespace oskit
