// The gift packs page; see TCGiftVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

const char* const kPurple = "#6137E7";
// The gift types, in button order; a type's "lx" is its button's tag less 10.
const char* const kTypes[] = {"普通礼包", "充值礼包"};
constexpr double kMargin = 15;

}  // namespace

// The scroll view holds the card, and the card holds the row of buttons with the table under it.
// The order matters at the end: setTableViewH() writes to the table, the card and the scroll view,
// and loadData() reads the chosen button, so all of them must exist by then.
void TCGiftVC::viewDidLoad() {
    view()->setBackgroundColor({0, 0, 0, 0});
    const oskit::Rect bounds = view()->bounds();
    m_pScrollView = std::make_shared<oskit::ScrollView>(bounds);
    m_pScrollView->setAccessibilityIdentifier("giftScroll");
    view()->addSubview(m_pScrollView);
    const double width = bounds.width - 2 * kMargin;
    m_pGiftView = std::make_shared<oskit::View>(oskit::Rect{kMargin, 10, width, kBtnsHeight});
    m_pGiftView->setBackgroundColor({1, 1, 1, 1});
    // The card's rounded corners and shadow.
    UIViewExtension::setShadowWithRadius(*m_pGiftView, 10);
    m_pGiftView->setAccessibilityIdentifier("giftView");
    m_pScrollView->addSubview(m_pGiftView);
    m_pBtnsView = std::make_shared<oskit::View>(oskit::Rect{0, 0, width, kBtnsHeight});
    m_pGiftView->addSubview(m_pBtnsView);
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    const double buttonWidth = 90;
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        // The buttons start at 10 and 110, each 90 wide with a gap of 10.
        auto b = std::make_shared<oskit::Button>(oskit::Rect{10 + double(i) * (buttonWidth + 10), 10, buttonWidth, 30});
        b->setTag(10 + static_cast<int>(i));
        b->setTitle(kTypes[i], oskit::ControlState::Normal);
        b->setTitleFont({14, false}, oskit::ControlState::Normal);
        b->setTitleColor(UIColorXTExtention::colorWithHexString("#333333"), oskit::ControlState::Normal);
        b->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Selected);
        b->setCornerRadius(15);
        b->setAccessibilityIdentifier("giftType" + std::to_string(i));
        b->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button& sender) { self->doBtnClick(sender); }));
        if (i == 0) {
            // The first type starts chosen.
            b->setSelected(true);
            b->setBackgroundColor(UIColorXTExtention::colorWithHexString(kPurple));
            // The page keeps only weak pointers to the buttons; m_pBtnsView owns them.
            m_pOneBtn = b;
        }
        m_pBtnsView->addSubview(b);
    }
    m_pNowBtn = m_pOneBtn;
    m_pTableView = std::make_shared<oskit::TableView>(oskit::Rect{0, kBtnsHeight, width, 0});
    std::shared_ptr<oskit::ViewController> self = shared_from_this();
    // shared_from_this() yields the ViewController base, which is no data source. The aliasing
    // constructor keeps its ownership but points at the base wanted here, and likewise for the
    // delegate below.
    m_pTableView->setDataSource(std::shared_ptr<oskit::TableViewDataSource>(self, this));
    m_pTableView->setTableDelegate(std::shared_ptr<oskit::TableViewDelegate>(self, this));
    m_pTableView->setRowHeight(kRowHeight);
    m_pGiftView->addSubview(m_pTableView);
    // Until the first list arrives the card is just its buttons.
    setTableViewH(0);
    loadData();
}

// Keeps three heights in step, from the inside out. Three gifts give a table of 360, a card of 50
// + 360 = 410 and, with the card at y 10 and 10 left below it, a content height of 430. A change
// to the table's height must go through here, or the page would not scroll to its last row.
void TCGiftVC::setTableViewH(double height) {
    m_dTableViewH = height;
    oskit::Rect table = m_pTableView->frame();
    table.height = height;
    m_pTableView->setFrame(table);
    oskit::Rect card = m_pGiftView->frame();
    card.height = kBtnsHeight + height;
    m_pGiftView->setFrame(card);
    m_pScrollView->setContentSize({m_pScrollView->frame().width, card.y + card.height + 10});
}

void TCGiftVC::doBtnClick(oskit::Button& sender) {
    std::shared_ptr<oskit::Button> now = m_pNowBtn.lock();
    // Compared by address, so another tap on the chosen type neither recolours nor reloads.
    if (now.get() == &sender) return;
    sender.setBackgroundColor(UIColorXTExtention::colorWithHexString(kPurple));
    sender.setSelected(true);
    if (now) {
        now->setBackgroundColor({0, 0, 0, 0});
        now->setSelected(false);
    }
    // The action hands over a bare reference, while m_pNowBtn needs a pointer that shares the
    // button's ownership; it is found among the subviews by address. This must come before
    // loadData(), which takes the type from m_pNowBtn.
    for (const auto& sub : m_pBtnsView->subviews()) {
        if (sub.get() == &sender) m_pNowBtn = std::static_pointer_cast<oskit::Button>(sub);
    }
    loadData();
}

// Serves the first load, a change of type and the reload after a claim, in each case for the type
// chosen when it is called. A failed request only shows a message and leaves the list alone.
void TCGiftVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    // The bare pointer stays valid because m_pBtnsView holds the button. With none chosen the
    // request falls back to type 0, the first one.
    const oskit::Button* type = nowBtn();
    nlohmann::json keys = {{"appid", store.appID().value_or("")},
                           {"gid", store.gameID().value_or("")},
                           {"username", store.userName().value_or("")},
                           {"lx", type != nullptr ? type->tag() - 10 : 0}};
    TCSuRequest::putXiaohaoId(keys, store.xiaohao_id());
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SuGiftURL, keys,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             if (!reply.is_array()) {
                                 SDKLOG("the gift list reply is no list: the list stays as it was");
                                 return;
                             }
                             // Stored before reloadData(), which has the table ask this page for
                             // its row count and cells.
                             self->m_kDataSource = reply;
                             self->setTableViewH(kRowHeight * double(reply.size()));
                             self->m_pTableView->reloadData();
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) {
            QDLMessage::showMessage(std::string("服务器错误"), self->view().get());
        }));
}

std::shared_ptr<oskit::TableViewCell> TCGiftVC::cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) {
    // The cast gives null both when there is no cell to reuse and when it is of another class;
    // either way a new one is made.
    std::shared_ptr<TCGiftCell> cell =
        std::dynamic_pointer_cast<TCGiftCell>(table.dequeueReusableCellWithIdentifier(TCGiftCell::kIdentifier));
    if (!cell) cell = std::make_shared<TCGiftCell>();
    // The check also protects the list: indexing a non-const JSON array past its end would
    // lengthen it with nulls.
    if (path.row < m_kDataSource.size()) cell->setDic(m_kDataSource[path.row]);
    // Held weakly: the page holds its rows, which would otherwise hold it for ever.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    cell->setDoRefrsh(omsa::whileAlive(weak, [self = this] { self->loadData(); }));
    return cell;
}
