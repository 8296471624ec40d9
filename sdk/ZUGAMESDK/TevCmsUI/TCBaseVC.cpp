// The base of the platform's screens; see TCBaseVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseVC.h"

#include "oskit/Button.h"
#include "oskit/Device.h"
#include "oskit/Keyboard.h"
#include "oskit/NavigationController.h"
#include "oskit/ScrollView.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

// The screen's view: a touch on it (not on a subview that takes it) ends editing.
class BaseView : public oskit::View {
public:
    explicit BaseView(const oskit::Rect& frame) : oskit::View(frame) {}
    void touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) override {
        // The controller is looked up at the touch, not stored. The cast gives null when the view
        // has no controller or one of another kind, and the touch then does nothing.
        if (auto* screen = dynamic_cast<TCBaseVC*>(viewController())) screen->endEditing();
    }
};

// A scroll view of the screen: a touch on it (not on a subview that takes it) ends the
// screen's editing as one on the screen's view does.
class BaseScrollView : public oskit::ScrollView {
public:
    void touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) override {
        // The view does not know its screen, so it climbs from its parent and stops at the first
        // view whose controller is a TCBaseVC. Controllers of other kinds on the way are passed
        // over; outside a screen the loop simply runs out.
        for (oskit::View* v = superview(); v != nullptr; v = v->superview()) {
            if (auto* screen = dynamic_cast<TCBaseVC*>(v->viewController())) {
                screen->endEditing();
                return;
            }
        }
    }
};

}  // namespace

// The view must be a BaseView for touches on it to end editing; a subclass that sets another view
// here loses that.
void TCBaseVC::loadView() {
    const oskit::Screen& screen = oskit::Screen::main();
    auto view = std::make_shared<BaseView>(oskit::Rect{0, 0, screen.width(), screen.height()});
    view->setBackgroundColor({1, 1, 1, 1});
    setView(view);
}

// A subclass that overrides this must call it, or call createLeftItem itself, to get the back
// button.
void TCBaseVC::viewDidLoad() { createLeftItem(); }

// The new label has no text and is not yet put on the bar: the navigation item keeps its former
// title view until setTitle runs. A screen therefore sets its title after this call, each time it
// appears.
void TCBaseVC::viewWillAppear(bool) {
    m_pTitleLabel = std::make_shared<oskit::Label>(oskit::Rect{0, 0, 95, 30});
    m_pTitleLabel->setTextAlignment(oskit::TextAlignment::Center);
    m_pTitleLabel->setFont({20, true});
    m_pTitleLabel->setTextColor({0, 0, 0, 1});
}

void TCBaseVC::setTitle(const std::string& title) {
    oskit::ViewController::setTitle(title);
    // Before the first viewWillAppear there is no label, so only the base class learns the title.
    if (!m_pTitleLabel) return;
    m_pTitleLabel->setText(title);
    navigationItem().titleView = m_pTitleLabel;
    refreshBar();
}

void TCBaseVC::createLeftItem() {
    auto container = std::make_shared<oskit::View>(oskit::Rect{15, 0, 70, 30});
    auto back = std::make_shared<oskit::Button>(oskit::Rect{0, 2, 30, 25});
    back->setImage(UIImageTCColor::sdkImageNamed("TC_nav_back"), oskit::ControlState::Normal);
    back->setAccessibilityIdentifier("popAction");
    // The item belongs to this screen: the action must not keep it.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // The raw pointer is used only behind the check on the weak one. That needs a screen already
    // owned by a shared_ptr, since weak_from_this is empty otherwise.
    back->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->popAction(); }));
    container->addSubview(back);
    oskit::BarButtonItem item;
    item.customView = container;
    navigationItem().leftBarButtonItems = {item};
    refreshBar();
}

// An item with an empty view replaces the button, rather than an empty list, so the left side
// still has an item of its own.
void TCBaseVC::hiddenLeftBtn() {
    oskit::BarButtonItem item;
    item.customView = std::make_shared<oskit::View>();
    navigationItem().leftBarButtonItems = {item};
    refreshBar();
}

// The button goes first, while this screen is still on top: refreshBar rebuilds the bar only for
// the top screen, so after the pop the call would have no effect.
void TCBaseVC::popAction() {
    hiddenLeftBtn();
    closeScreen(true);
}

void TCBaseVC::closeScreen(bool animatedPop) {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    // Only direct subviews of the bar are searched, for the tag that SetBarTitleViewWithTitle
    // sets. The break right after the removal keeps the loop from going on over a list that has
    // just changed.
    for (const auto& sub : nav->navigationBar()->subviews()) {
        if (sub->tag() == kBarTitleTag) {
            sub->removeFromSuperview();
            break;
        }
    }
    // With two screens the top one is popped and one stays; with one there is nothing to go back
    // to, so the whole controller is dismissed, animated whatever animatedPop says.
    if (nav->viewControllers().size() == 1) {
        nav->dismissViewController(true);
    } else {
        nav->popViewController(animatedPop);
    }
}

// The image takes x 0 to 20 and the label 25 to 120, which leaves a gap of 5 and fills the width.
// The label's centre is at y 15, so the 20-point image spans y 5 to 25.
void TCBaseVC::SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<const oskit::Image> image) {
    auto container = std::make_shared<oskit::View>(oskit::Rect{0, 0, 120, 30});
    container->setTag(kBarTitleTag);
    auto label = std::make_shared<oskit::Label>(oskit::Rect{25, 0, 95, 30});
    label->setText(title);
    label->setFont({20, true});
    label->setTextAlignment(oskit::TextAlignment::Center);
    label->setTextColor({0, 0, 0, 1});
    container->addSubview(label);
    auto icon = std::make_shared<oskit::ImageView>(std::move(image));
    icon->setFrame({0, 0, 20, 20});
    icon->setCenter({10, label->center().y});
    container->addSubview(icon);
    navigationItem().titleView = container;
    refreshBar();
}

void TCBaseVC::hiddenNavBar(bool hidden) {
    if (oskit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(hidden);
}

std::shared_ptr<oskit::ScrollView> TCBaseVC::makeScrollView() { return std::make_shared<BaseScrollView>(); }

// The first responder is shared by the whole app and may belong to another screen, hence the
// descendant test. isViewLoaded comes first, so view() is not dereferenced before there is a view.
void TCBaseVC::endEditing() {
    oskit::TextView* editing = oskit::Keyboard::shared().firstResponder();
    if (editing != nullptr && isViewLoaded() && editing->isDescendantOf(*view())) editing->resignFirstResponder();
}

// The pointer shares ownership of the screen, so something inside the screen that stored it
// strongly would keep the screen alive. The screen must already be owned by a shared_ptr, or
// shared_from_this throws.
std::shared_ptr<oskit::TextFieldDelegate> TCBaseVC::fieldDelegate() {
    return std::static_pointer_cast<TCBaseVC>(shared_from_this());
}

bool TCBaseVC::shouldChangeCharactersInRange(oskit::TextField& field, oskit::TextRange, const std::u16string& text) {
    // Only a lone line feed matches, as the return key enters it. A longer text that contains one,
    // such as a pasted "a\nb", is accepted.
    if (text == u"\n") {
        field.resignFirstResponder();
        return false;
    }
    return true;
}

void TCBaseVC::refreshBar() {
    oskit::NavigationController* nav = navigationController();
    // A screen below the top, or outside a navigation controller, has only its navigation item
    // changed; the bar now shown belongs to another screen and is left alone.
    if (nav != nullptr && nav->topViewController() == this) nav->updateNavigationBar();
}
