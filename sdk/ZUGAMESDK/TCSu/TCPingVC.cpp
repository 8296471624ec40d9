// The comment list; see TCPingVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingVC.h"

#include "oskit/Device.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingFill.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

// Runs the comment list screen: viewDidLoad builds the banner, the header row with its menu and
// the input bar, lays them out and then starts the first load. The layout has two arrangements and
// switches by moving the banner and the header row between the screen's view and a head for the
// table. The sort order lives in m_nFlag, which listKeys() reads for each request, so it must be
// set before a reload. Opening a thread hands over the row's own model, not a copy.
const char* TCPingVC::listPath() const { return SuPingOneURL; }

void TCPingVC::viewDidLoad() {
    TCPingListVC::viewDidLoad();
    view()->setBackgroundColor({0, 0, 0, 0});
    m_pPicView = std::make_shared<oskit::ImageView>(UIImageTCColor::sdkImageNamed("tc_tab_ping_topPic.png"));
    m_pPicView->setAccessibilityIdentifier("picView");
    // Scaled to fit: whole, at its own aspect, across the page.
    m_pPicView->setContentMode(oskit::ImageView::ContentMode::ScaleAspectFit);
    // The screen owns the banner and the menu, so a shared pointer to it in their callbacks would
    // form a cycle and keep it alive. They capture a plain this, tied to this weak pointer
    // instead.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    TCPingFill::makeTappable(m_pPicView, omsa::whileAlive(weak, [self = this](oskit::View&) { self->goToRoleVC(); }));
    view()->addSubview(m_pPicView);
    m_nFlag = 1;
    m_vMenuArr = {"按时间", "按热度"};
    m_pTopView = std::make_shared<oskit::View>();
    m_pTopView->setAccessibilityIdentifier("topView");
    auto title = std::make_shared<oskit::Label>(oskit::Rect{16, 0, 100, kHeaderRowHeight});
    title->setText("游戏点评");
    title->setFont({15, true});
    title->setTextColor({0, 0, 0, 1});
    title->setTextAlignment(oskit::TextAlignment::Left);
    m_pTopView->addSubview(title);
    m_pMenu = TCDropMenu::make({oskit::Screen::main().width() - 96, 0, 80, kHeaderRowHeight});
    // Must name the option m_nFlag starts with, or the menu would show another order than the one
    // the first load sends.
    m_pMenu->setTitle(m_vMenuArr[1]);
    m_pMenu->setOptions(m_vMenuArr, kMenuRowHeight);
    m_pMenu->setSelectBlock(omsa::whileAlive(weak, [self = this](size_t index) { self->didSelectMenuIndex(index); }));
    m_pTopView->addSubview(m_pMenu);
    view()->addSubview(m_pTopView);
    tableView()->setBackgroundColor({0, 0, 0, 0});
    view()->addSubview(inputView());
    layOut();
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
}

void TCPingVC::viewDidAppear(bool) { layOut(); }

// Uses the banner and the header row without checking for null, so viewDidLoad calls it only after
// making both.
void TCPingVC::layOut() {
    const oskit::Rect bounds = view()->bounds();
    const double headerTop = kBannerHeight + 10;
    const double headHeight = headerTop + kHeaderRowHeight;
    const double barTop = layOutInputView(0);
    m_pPicView->setFrame({0, 0, bounds.width, kBannerHeight});
    m_pTopView->setFrame({0, headerTop, bounds.width, kHeaderRowHeight});
    // The view that holds the banner and the header row.
    oskit::View* holder = view().get();
    // The two take 44 + 10 + 30 = 84 at the top. An input bar starting at 716 leaves the list 632,
    // so they stay; one starting at 270 leaves 186, less than 200, so they scroll. At exactly 284
    // they still stay.
    if (barTop - headHeight >= kMinListRoom) {
        // Room enough: the banner and the header row stay above the list.
        if (m_pListHead && tableView()->tableHeaderView() == m_pListHead) tableView()->setTableHeaderView(nullptr);
        tableView()->setFrame({0, headHeight, bounds.width, barTop - headHeight});
    } else {
        // A short screen (a phone held sideways): they head the list and scroll away with
        // it, so that the list has the screen down to the input bar.
        if (!m_pListHead) m_pListHead = std::make_shared<oskit::View>();
        m_pListHead->setFrame({0, 0, bounds.width, headHeight});
        holder = m_pListHead.get();
        tableView()->setFrame({0, 0, bounds.width, barTop});
    }
    // Only a change of arrangement moves them; a repeated layout leaves the order of the views
    // alone. The banner's parent stands for both, so the two must always move together.
    if (m_pPicView->superview() != holder) {
        holder->addSubview(m_pPicView);
        holder->addSubview(m_pTopView);
        // The input bar stays in front of what moved.
        view()->addSubview(inputView());
    }
    // Comes last, when the head has its frame and both views. Setting it is skipped when the table
    // already has it.
    if (holder == m_pListHead.get() && tableView()->tableHeaderView() != m_pListHead) {
        tableView()->setTableHeaderView(m_pListHead);
    }
}

void TCPingVC::didSelectMenuIndex(size_t index) {
    // With two options, an index of 2 or more changes nothing and loads nothing.
    if (index >= m_vMenuArr.size()) return;
    m_nFlag = static_cast<int>(index);
    tableViewDidTriggerHeaderRefresh();
}

void TCPingVC::goToRoleVC() {
    oskit::NavigationController* nav = navigationController();
    if (nav == nullptr) return;
    auto page = std::make_shared<TCSuWebVC>();
    page->setName(kRulesPageName);
    page->setUrl(SerVerURL() + "Agreement/yz");
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
}

double TCPingVC::heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    std::shared_ptr<TCPingModel> model = item<TCPingModel>(path.row);
    // A row without a model gets no height.
    return model ? TCPingCell::heightForModel(*model) : 0;
}

std::shared_ptr<oskit::TableViewCell> TCPingVC::cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) {
    std::shared_ptr<oskit::TableViewCell> cell = filledCell<TCPingCell, TCPingModel>(table, path.row);
    std::static_pointer_cast<TCPingCell>(cell)->setMyVC(shared_from_this());
    return cell;
}

void TCPingVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    std::shared_ptr<TCPingModel> model = item<TCPingModel>(path.row);
    oskit::NavigationController* nav = navigationController();
    if (!model || nav == nullptr) return;
    auto thread = std::make_shared<TCPingTwoVC>();
    // Set before the push, since the thread asks for its replies by this comment's id as soon as
    // its view loads.
    thread->setHeadModel(model);
    nav->pushViewController(thread, true);
}
