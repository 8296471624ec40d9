// The welfare and strategy tabs' page container; see TCSuPageContainerVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuPageContainerVC.h"

#include <cmath>

#include "common/util/WhileAlive.h"
#include "oskit/NavigationController.h"
#include "oskit/TabBarController.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtnShow.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

// Runs a bar of buttons and a paging scroll view over child controllers that a subclass supplies.
// A tap sets the scroll offset and a swipe changes it directly; when the movement ends,
// loadShownPage works out the page from the offset and makes its view if there is none yet. A
// button's tag less 10 is its page's index, used in both directions. The bar and the scroll view
// are made once and kept, so the titles and the children must be in place before they are first
// asked for.
const char* const kPurple = "#6137E7";

}  // namespace

void TCSuPageContainerVC::viewDidLoad() {
    navigationItem().title = navigationTitle();
    setTitle(navigationTitle());
    oskit::BarButtonItem back;
    back.customView = backBtn();
    back.identifier = "backBtn";
    navigationItem().leftBarButtonItems = {back};
    view()->setBackgroundColor(UIColorXTExtention::colorWithHexString("#F9F9F9"));
    // The order matters from here: topView makes its buttons from m_vTitles, and scrollView takes
    // its content width from the children and loads the first of them. Asked for earlier, the bar
    // would stay without buttons and the content without width.
    std::vector<PageEntry> pages = makePages();
    for (const PageEntry& page : pages) m_vTitles.push_back(page.title);
    view()->addSubview(topView());
    for (const PageEntry& page : pages) addChildViewController(page.controller);
    view()->addSubview(scrollView());
    // Only the top controller's items are on the navigation bar, so only then is it refreshed.
    if (oskit::NavigationController* nav = navigationController(); nav != nullptr && nav->topViewController() == this) {
        nav->updateNavigationBar();
    }
}

const std::shared_ptr<oskit::Button>& TCSuPageContainerVC::backBtn() {
    if (!m_pBackBtn) {
        m_pBackBtn = std::make_shared<oskit::Button>(oskit::Rect{0, 0, 25, 25});
        m_pBackBtn->setImage(UIImageTCColor::sdkImageNamed("TC_nav_back.png"), oskit::ControlState::Normal);
        m_pBackBtn->setAccessibilityIdentifier("backBtn");
        std::weak_ptr<oskit::ViewController> weak = weak_from_this();
        m_pBackBtn->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->goBack(); }));
    }
    return m_pBackBtn;
}

const std::shared_ptr<oskit::View>& TCSuPageContainerVC::topView() {
    if (m_pTopView) return m_pTopView;
    const double viewWidth = view()->frame().width;
    const double width = barWidth(viewWidth);
    const double top = TCSuLayout::hasHomeIndicator() ? 109 : 85;
    m_pTopView = std::make_shared<oskit::View>(oskit::Rect{(viewWidth - width) / 2, top, width, kBarHeight});
    m_pTopView->setBackgroundColor({1, 1, 1, 1});
    m_pTopView->setBorderWidth(1);
    m_pTopView->setBorderColor(UIColorXTExtention::colorWithHexString(kPurple));
    m_pTopView->setCornerRadius(18);
    m_pTopView->setClipsToBounds(true);
    // The test for no titles avoids a division by zero. Three titles in a bar 300 wide give
    // buttons of 100, the last starting at 200.
    const double buttonWidth = m_vTitles.empty() ? width : width / double(m_vTitles.size());
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    for (size_t i = 0; i < m_vTitles.size(); ++i) {
        auto b = std::make_shared<oskit::Button>(oskit::Rect{buttonWidth * double(i), 0, buttonWidth, kBarHeight});
        b->setTag(10 + static_cast<int>(i));
        // A name of its own to be tapped by: views of the pages take the same tags (the
        // gift types, the labels of a VIP row), and the first page's title is the tab's.
        b->setAccessibilityIdentifier("page" + std::to_string(i));
        b->setTitle(m_vTitles[i], oskit::ControlState::Normal);
        b->setTitleFont({14, false}, oskit::ControlState::Normal);
        b->setTitleColor(UIColorXTExtention::colorWithHexString("#333333"), oskit::ControlState::Normal);
        b->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Selected);
        b->setBackgroundImage(UIImageTCColor::imageWithColor({1, 1, 1, 1}), oskit::ControlState::Normal);
        b->setBackgroundImage(UIImageTCColor::imageWithColor(UIColorXTExtention::colorWithHexString(kPurple)),
                              oskit::ControlState::Selected);
        b->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button& sender) { self->doBtnClick(sender); }));
        // Matches the scroll view's starting offset of 0, which shows the first page.
        if (i == 0) {
            b->setSelected(true);
            m_pNowBtn = b;
        }
        m_pTopView->addSubview(b);
    }
    return m_pTopView;
}

const std::shared_ptr<oskit::ScrollView>& TCSuPageContainerVC::scrollView() {
    if (m_pScrollView) return m_pScrollView;
    const oskit::Rect bounds = view()->bounds();
    const oskit::Rect bar = topView()->frame();
    const double top = bar.y + bar.height + 21;
    m_pScrollView = std::make_shared<oskit::ScrollView>(
        oskit::Rect{0, top, bounds.width, bounds.height - top - TCSuLayout::tabBarHeight()});
    // At a width of 375, three pages make 1125. The height of 0 leaves nothing to scroll
    // vertically here; the pages scroll their own content.
    m_pScrollView->setContentSize({bounds.width * double(childViewControllers().size()), 0});
    m_pScrollView->setPagingEnabled(true);
    m_pScrollView->setAccessibilityIdentifier("scrollView");
    // The aliasing constructor points at the delegate base while sharing the controller's
    // ownership count; a separate shared pointer made from this would delete the controller a
    // second time.
    m_pScrollView->setDelegate(std::shared_ptr<oskit::ScrollViewDelegate>(shared_from_this(), this));
    loadShownPage(*m_pScrollView);
    return m_pScrollView;
}

std::vector<std::shared_ptr<oskit::ViewController>> TCSuPageContainerVC::appearanceChildren() const {
    std::vector<std::shared_ptr<oskit::ViewController>> shown;
    for (const auto& page : childViewControllers()) {
        // Asks isViewLoaded and not view(), which would make the page's view.
        if (page->isViewLoaded()) shown.push_back(page);
    }
    return shown;
}

void TCSuPageContainerVC::loadShownPage(oskit::ScrollView& scroll) {
    const double width = scroll.frame().width;
    if (width <= 0) return;
    // With a width of 375, offsets from 375 up to just under 750 give 1, and -10 gives -1, which
    // is refused below. The range is tested while the value is still a double, as converting a
    // negative one to size_t is undefined.
    const double at = std::floor(scroll.contentOffset().x / width);
    if (at < 0 || at >= double(childViewControllers().size())) return;
    const std::shared_ptr<oskit::ViewController> page = childViewControllers()[static_cast<size_t>(at)];
    if (page->isViewLoaded()) return;
    const std::shared_ptr<oskit::View>& pageView = page->view();
    // The page made its view at the screen's size; the views it made to fill that view
    // (its scroll view, its table) fill the page's place, so that their ends can be
    // scrolled into sight above the tab bar.
    const oskit::Rect made = pageView->bounds();
    pageView->setFrame({scroll.contentOffset().x, 0, width, scroll.frame().height});
    for (const auto& sub : pageView->subviews()) {
        const oskit::Rect f = sub->frame();
        // Only a subview that exactly covered the old bounds is resized; a header 45 high keeps
        // its frame.
        if (f.x == made.x && f.y == made.y && f.width == made.width && f.height == made.height) {
            sub->setFrame(pageView->bounds());
        }
    }
    scroll.addSubview(pageView);
    // A page made while the container shows comes onto the screen with it.
    if (isOnScreen()) {
        // If the container is off the screen nothing is sent here: the page's view is now loaded,
        // so appearanceChildren includes it from then on.
        page->beginAppearanceTransition(true, false);
        page->endAppearanceTransition();
    }
}

// Reached from a tap and, after a swipe, from scrollViewDidEndDecelerating. A tap on the third
// button, tagged 12, scrolls to 750 at a width of 375.
void TCSuPageContainerVC::doBtnClick(oskit::Button& sender) {
    std::shared_ptr<oskit::Button> now = m_pNowBtn.lock();
    if (now.get() == &sender) return;
    sender.setSelected(true);
    if (now) now->setSelected(false);
    for (const auto& sub : topView()->subviews()) {
        if (sub.get() == &sender) m_pNowBtn = std::static_pointer_cast<oskit::Button>(sub);
    }
    const std::shared_ptr<oskit::ScrollView>& scroll = scrollView();
    scroll->setContentOffset({scroll->frame().width * double(sender.tag() - 10), scroll->contentOffset().y}, true);
}

// Serves the animated scroll that a tap starts. The page is loaded here and not in doBtnClick,
// because the offset reaches it only when the animation is over.
void TCSuPageContainerVC::scrollViewDidEndScrollingAnimation(oskit::ScrollView& scroll) { loadShownPage(scroll); }

void TCSuPageContainerVC::scrollViewDidEndDecelerating(oskit::ScrollView& scroll) {
    loadShownPage(scroll);
    const double width = scroll.frame().width;
    if (width <= 0) return;
    const int index = static_cast<int>(std::floor(scroll.contentOffset().x / width));
    // The search is kept to the bar because views inside the pages use the same tags. A swipe that
    // settles on page 1 finds tag 11; if it settles back on the page it left, doBtnClick returns
    // at once.
    if (auto* b = dynamic_cast<oskit::Button*>(topView()->viewWithTag(10 + index))) doBtnClick(*b);
}

void TCSuPageContainerVC::goBack() {
    // In the user centre its own dismissal would be dropped: leave as the account tab does.
    if (auto* tabs = dynamic_cast<TCSuTabBarVC*>(tabBarController())) {
        tabs->leave();
        return;
    }
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    // The helper button is brought back from the dismissal's completion, and only if isHideSuspend
    // is false.
    nav->dismissViewController(true, omsa::whileAlive(weak_from_this(), [] {
                                   if (!ShareVale::sharedInstance().isHideSuspend()) QDLHelperBtnShow::show();
                               }));
}
