// View controllers (stands in for UIViewController); see ViewController.h.
#include "oskit/ViewController.h"

#include <algorithm>
#include <optional>
#include <nlohmann/json.hpp>

#include "common/util/WhileAlive.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/NavigationController.h"
#include "oskit/TabBarController.h"
#include "oskit/Window.h"

namespace oskit {

// Children, the presented controller and the view may be held by others and outlive this
// controller, so their plain pointers back to it are cleared. The view's pointer is cleared only
// while it still names this controller, so a view handed to another keeps its new owner.
ViewController::~ViewController() {
    for (const auto& child : m_vChildren) child->m_pParent = nullptr;
    if (m_pPresented) m_pPresented->m_pPresenting = nullptr;
    if (m_pView && m_pView->viewController() == this) m_pView->setViewController(nullptr);
}

// The order matters. The view is stored before viewDidLoad, so a call to view() from there gets it
// instead of loading again; inside loadView nothing is stored yet, so an override has to call
// setView before it uses view(). The loaded flag goes up only after viewDidLoad, so frame changes
// made during loading cause no layout of their own and one layout follows them.
const std::shared_ptr<View>& ViewController::view() {
    if (!m_pView) {
        loadView();
        // An override of loadView that sets no view still leaves one to work on, with an empty
        // frame.
        if (!m_pView) m_pView = std::make_shared<View>();
        m_pView->setViewController(this);
        viewDidLoad();
        m_bLoaded = true;
        viewDidLayoutSubviews();
    }
    return m_pView;
}

// Sizes set before loading ends are ignored here, because view() does the first layout itself.
void ViewController::viewDidResize() {
    if (m_bLoaded) viewDidLayoutSubviews();
}

// Loads the view if need be, then cuts its bounds at the bars. In a 320 by 480 view with a
// navigation bar at y 20, 44 high, and a tab bar at y 431, the top becomes 64 and the height 431 -
// 64 = 367.
Rect ViewController::contentArea() {
    const std::shared_ptr<View>& v = view();
    const Rect bounds = v->bounds();
    const auto rootOf = [](const View& view) {
        const View* root = &view;
        while (root->superview() != nullptr) root = root->superview();
        return root;
    };
    // Where a shown bar lies in the view's coordinates; none while the bar is hidden or
    // not in the view's tree (a page not yet in its container).
    const auto placed = [&](const std::shared_ptr<View>& bar) -> std::optional<Rect> {
        // Positions are compared by way of root coordinates, which mean nothing between two
        // separate trees.
        if (!bar || bar->isHidden() || rootOf(*bar) != rootOf(*v)) return std::nullopt;
        const Point origin = v->convertFromRoot(bar->convertToRoot({0, 0}));
        return Rect{origin.x, origin.y, bar->frame().width, bar->frame().height};
    };
    // The bars can only narrow the area: a navigation bar ending above the view's top edge, or a
    // tab bar starting below its bottom edge, changes nothing.
    double top = bounds.y, bottom = bounds.y + bounds.height;
    if (NavigationController* nav = navigationController()) {
        if (const auto bar = placed(nav->navigationBar())) top = std::max(top, bar->y + bar->height);
    }
    if (TabBarController* tabs = tabBarController()) {
        if (const auto bar = placed(tabs->tabBar())) bottom = std::min(bottom, bar->y);
    }
    // Bars that meet or overlap give a height of 0, not a negative one.
    return {bounds.x, top, bounds.width, std::max(0.0, bottom - top)};
}

void ViewController::loadView() {
    m_pView = std::make_shared<View>(Rect{0, 0, Screen::main().width(), Screen::main().height()});
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Adding a controller that is already a child here is a no-op, so it keeps its place in the
    // order.
    if (!child || child.get() == this || child->m_pParent == this) return;
    for (const ViewController* p = this; p != nullptr; p = p->m_pParent) {
        if (p == child.get()) return;  // an ancestor cannot become a child
    }
    // The argument may refer to an entry of the old parent's list, which the removal erases; this
    // copy keeps the controller alive until it is in the new list.
    std::shared_ptr<ViewController> keep = child;
    keep->removeFromParentViewController();
    keep->m_pParent = this;
    m_vChildren.push_back(std::move(keep));
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = m_pParent;
    if (parent == nullptr) return;
    // Cleared before the erase, while this object surely still exists.
    m_pParent = nullptr;
    auto& list = parent->m_vChildren;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    if (it != list.end()) list.erase(it);  // may destroy this controller: touch nothing after
}

// The search starts at the parent, so a navigation controller gets the one around it, not itself.
// It follows parents only: a presented controller does not find its presenter's.
NavigationController* ViewController::navigationController() const {
    for (ViewController* p = m_pParent; p != nullptr; p = p->m_pParent) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = m_pParent; p != nullptr; p = p->m_pParent) {
        if (auto* tabs = dynamic_cast<TabBarController*>(p)) return tabs;
    }
    return nullptr;
}

void ViewController::recordScreen(const std::string& name, bool shown) {
    EventLog::shared().record("screen", {{"name", name}, {"action", shown ? "show" : "hide"}});
}

// Moves the state to Appearing or Disappearing, with the will-callback reaching this controller
// before its children. A transition may be turned round midway: Appearing goes straight to
// Disappearing, and no did-appear comes in between.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const bool there = appearing ? (m_eAppearance == Appearance::Appearing || m_eAppearance == Appearance::Appeared)
                                 : (m_eAppearance == Appearance::Disappearing ||
                                    m_eAppearance == Appearance::Disappeared);
    if (there) return;
    // Set before the callbacks, so a nested call in the same direction returns at once.
    m_eAppearance = appearing ? Appearance::Appearing : Appearance::Disappearing;
    m_bAnimatedTransition = animated;
    // Loads the view, so that viewDidLoad comes before the first will-callback.
    view();
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    // The list is a copy, so callbacks may add or remove children during the loop.
    for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

// Ends only a transition that was begun. If an animated present is followed at once by an
// unanimated dismiss, the controller is already Disappeared when the present's timer fires, and
// that late call does nothing.
void ViewController::endAppearanceTransition() {
    if (m_eAppearance != Appearance::Appearing && m_eAppearance != Appearance::Disappearing) return;
    const bool appearing = m_eAppearance == Appearance::Appearing;
    // In its place among its containers' bars by now: laid out once more.
    if (appearing && m_bLoaded) viewDidLayoutSubviews();
    m_eAppearance = appearing ? Appearance::Appeared : Appearance::Disappeared;
    // Children finish first, the reverse of the will-callbacks, so a parent's did-callback finds
    // them in their final state.
    for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
    if (appearing) {
        viewDidAppear(m_bAnimatedTransition);
    } else {
        viewDidDisappear(m_bAnimatedTransition);
    }
    if (isScreen()) recordScreen(className(), appearing);
}

void ViewController::setOnScreen(bool onScreen, bool animated) {
    // What this one presented goes first and comes last, as it lies on top.
    if (!onScreen && m_pPresented) m_pPresented->setOnScreen(false, animated);
    // A controller covered by a full-screen one stays disappeared when its window is shown; only
    // the one on top appears. With OverFullScreen both appear, the presenter first.
    const bool under = onScreen && m_pPresented && m_pPresented->m_ePresentation == PresentationStyle::FullScreen;
    if (!under) {
        beginAppearanceTransition(onScreen, animated);
        endAppearanceTransition();
    }
    if (onScreen && m_pPresented) m_pPresented->setOnScreen(true, animated);
}

// Without animation fn runs before this returns. The delayed call is tied to a weak reference, so
// a pending transition does not keep the controller alive.
void ViewController::afterTransition(bool animated, std::function<void(ViewController&)> fn) {
    if (!animated) {
        fn(*this);
        return;
    }
    View::afterDelay(kTransitionSeconds,
                     omsa::whileAlive(weak_from_this(), [self = this, fn = std::move(fn)] { fn(*self); }));
}

bool ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller || controller->m_pPresenting != nullptr || controller->m_pParent != nullptr) return false;
    // Climbs to the outermost parent, then to the end of its chain of presented controllers. If a
    // page's root has already presented A, presenting B from the page hangs B on A.
    ViewController* host = this;
    while (host->m_pParent != nullptr) host = host->m_pParent;
    while (host->m_pPresented) host = host->m_pPresented.get();
    // A root with nothing presented cannot present itself.
    if (host == controller.get()) return false;
    host->m_pPresented = controller;
    controller->m_pPresenting = host;

    const std::shared_ptr<View> hostView = host->view();
    // A host that is in no window takes the new view into its own view instead.
    View* place = Window::windowOf(*hostView);
    if (place == nullptr) place = hostView.get();
    const std::shared_ptr<View> view = controller->view();
    view->setFrame(place->bounds());
    place->addSubview(view);

    // A host that is not on screen gets its links and views now but no callbacks; those come
    // through setOnScreen when it is shown. The answer is kept for the end of the transition, so
    // that each end matches a begin.
    const bool onScreen = host->m_eAppearance == Appearance::Appeared || host->m_eAppearance == Appearance::Appearing;
    const bool covers = controller->m_ePresentation == PresentationStyle::FullScreen;
    if (onScreen) {
        if (covers) host->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    // Held weakly, since the host may end during the transition; the presented controller still
    // gets its did-appear and the completion still runs.
    std::weak_ptr<ViewController> hostRef = host->weak_from_this();
    controller->afterTransition(animated, [hostRef, onScreen, covers, completion = std::move(completion)](
                                              ViewController& presented) {
        if (onScreen) {
            if (auto h = hostRef.lock(); h && covers) h->endAppearanceTransition();
            presented.endAppearanceTransition();
        }
        if (completion) completion();
    });
    return true;
}

// With A presenting B and B presenting C, a call on A removes B and C, while a call on B or on C
// removes only C. The completion is passed up to a parent only when this controller neither
// presented anything nor was presented.
bool ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> gone = m_pPresented;
    ViewController* host = this;
    if (!gone) {
        if (m_pPresenting == nullptr) {
            return m_pParent != nullptr && m_pParent->dismissViewController(animated, std::move(completion));
        }
        host = m_pPresenting;
        gone = host->m_pPresented;
    }
    // What the one that goes presented goes with it, at once.
    if (gone->m_pPresented) gone->dismissViewController(false);
    // Read after the controllers above have gone: if one of them covered this one in full screen,
    // its dismissal has just made this one appear again, and it now needs its own disappearance.
    const bool onScreen = gone->m_eAppearance == Appearance::Appeared || gone->m_eAppearance == Appearance::Appearing;
    const bool covered = gone->m_ePresentation == PresentationStyle::FullScreen;
    if (onScreen) {
        gone->beginAppearanceTransition(false, animated);
        if (covered) host->beginAppearanceTransition(true, animated);
    }
    if (gone->isViewLoaded()) gone->view()->removeFromSuperview();
    // The links are cut before the transition ends, so the host can present again at once; the
    // local reference keeps the dismissed controller alive.
    host->m_pPresented.reset();
    gone->m_pPresenting = nullptr;
    // The one that goes is kept until its did-disappear has come, also when the host
    // goes first (its window torn down during the transition): it has left the screen
    // all the same.
    auto finish = [gone, onScreen, covered](ViewController* h) {
        if (!onScreen) return;
        gone->endAppearanceTransition();
        if (h != nullptr && covered) h->endAppearanceTransition();
    };
    if (!animated) {
        finish(host);
        if (completion) completion();
        return true;
    }
    std::weak_ptr<ViewController> hostRef = host->weak_from_this();
    // If the host has ended by then, the dismissed controller still gets its did-disappear, but
    // the completion is dropped.
    View::afterDelay(kTransitionSeconds, [finish, hostRef, completion = std::move(completion)] {
        const std::shared_ptr<ViewController> h = hostRef.lock();
        finish(h.get());
        if (h && completion) completion();
    });
    return true;
}

}  // namespace oskit
