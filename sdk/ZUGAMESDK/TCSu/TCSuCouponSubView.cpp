// The sub-account claim picker; see TCSuCouponSubView.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponSubView.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {

// Lets the player pick one sub-account and claim a voucher for it. create() builds the views,
// loadData() fetches the accounts into m_kDataSource, and reloadData() turns them into a grid of
// items. A tap stores the chosen entry in m_kSelectDic, which doGet() needs before it sends the
// claim. A successful claim closes the picker and clears both the list and the choice. m_sCid has
// to be set before loading, since it decides which request is sent.
constexpr double kItemSpacing = 20;
constexpr double kLineSpacing = 10;

}  // namespace

// Sets only the frame. The rest waits for build(), because weak_from_this() is still empty during
// construction and the button actions would never find the picker.
TCSuCouponSubView::TCSuCouponSubView() : oskit::View({0, 0, kWidth, kHeight}) {}

std::shared_ptr<TCSuCouponSubView> TCSuCouponSubView::create() {
    std::shared_ptr<TCSuCouponSubView> picker(new TCSuCouponSubView());
    picker->setScreenName(picker->className());
    picker->build();
    return picker;
}

void TCSuCouponSubView::build() {
    setBackgroundColor({1, 1, 1, 1});
    setCornerRadius(10);
    setAccessibilityIdentifier("TCSuCouponSubView");
    auto title = std::make_shared<oskit::Label>(oskit::Rect{0, 15, kWidth, 20});
    title->setText("选择小号");
    title->setFont({16, true});
    title->setTextAlignment(oskit::TextAlignment::Center);
    addSubview(title);
    // The grid ends at kHeight - 70, which leaves 10 points above the claim button at kHeight -
    // 60.
    m_pCollectionView = std::make_shared<oskit::ScrollView>(oskit::Rect{20, 50, kWidth - 40, kHeight - 120});
    m_pCollectionView->setAccessibilityIdentifier("collectionView");
    addSubview(m_pCollectionView);
    std::weak_ptr<oskit::View> weak = weak_from_this();
    auto button = [&](const oskit::Rect& frame, const char* text, const char* id, void (TCSuCouponSubView::*fn)()) {
        auto b = std::make_shared<oskit::Button>(frame);
        b->setTitle(text, oskit::ControlState::Normal);
        b->setTitleFont({15, false}, oskit::ControlState::Normal);
        b->setAccessibilityIdentifier(id);
        b->addTouchUpInsideAction([weak, fn](oskit::Button&) {
            // The locked pointer also keeps the picker alive through the call, which matters for
            // doClose(): it takes the picker out of its parent.
            if (auto self = std::static_pointer_cast<TCSuCouponSubView>(weak.lock())) (self.get()->*fn)();
        });
        addSubview(b);
        return b;
    };
    std::shared_ptr<oskit::Button> get =
        button({40, kHeight - 60, kWidth - 80, 40}, "领取", "doGet", &TCSuCouponSubView::doGet);
    get->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    get->setBackgroundColor(UIColorXTExtention::colorWithHexString("#4958A7"));
    get->setCornerRadius(20);
    std::shared_ptr<oskit::Button> close = button({kWidth - 40, 10, 30, 30}, "×", "doClose", &TCSuCouponSubView::doClose);
    close->setTitleColor({0.6, 0.6, 0.6, 1}, oskit::ControlState::Normal);
}

// An id that reads as 0 stands for all vouchers at once. Both the status request and the claim
// branch on this, so they stay in step.
bool TCSuCouponSubView::forAll() const { return JSONValue::intValue(m_sCid) == 0; }

void TCSuCouponSubView::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"cid", m_sCid},
                                 {"gid", store.gameID().value_or("")}};
    // The callbacks hold the picker strongly, so it lives until the request has ended.
    auto self = std::static_pointer_cast<TCSuCouponSubView>(shared_from_this());
    QDLVkrNetTool::sharedTool().PostWithURLString(
        forAll() ? SuUserCouponXiaoStatusAllURL : SuUserCouponXiaoStatusURL, keys,
        [self](const nlohmann::json& reply) {
            if (JSONValue::intValue(JSONValue::at(reply, "a")) != 1) {
                QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), self.get());
                return;
            }
            const nlohmann::json list = JSONValue::at(reply, "c");
            // Anything but an array becomes an empty list, so reloadData() can index it without
            // further checks.
            self->m_kDataSource = list.is_array() ? list : nlohmann::json::array();
            self->reloadData();
        },
        [self](const std::string&) { QDLMessage::showMessage(std::string("服务器错误"), self.get()); });
}

void TCSuCouponSubView::reloadData() {
    for (const auto& item : m_vItems) item->removeFromSuperview();
    m_vItems.clear();
    const double width = m_pCollectionView->frame().width;
    // One spacing is added to the width because n columns have only n - 1 gaps. Items 100 wide in
    // a grid of 340 give (340 + 20) / 120 = 3 columns. The minimum of 1 keeps the division and
    // remainder below from dividing by zero in a narrow grid.
    const size_t columns =
        std::max<size_t>(1, static_cast<size_t>((width + kItemSpacing) / (TCSuCouponSubViewCol::kWidth + kItemSpacing)));
    std::weak_ptr<oskit::View> weak = weak_from_this();
    double bottom = 0;
    for (size_t i = 0; i < m_kDataSource.size(); ++i) {
        auto item = std::make_shared<TCSuCouponSubViewCol>();
        // Items fill row by row: with 3 columns, item 4 lands in column 1 of row 1, both counted
        // from 0.
        const double x = double(i % columns) * (TCSuCouponSubViewCol::kWidth + kItemSpacing);
        const double y = double(i / columns) * (TCSuCouponSubViewCol::kHeight + kLineSpacing);
        item->setFrame({x, y, TCSuCouponSubViewCol::kWidth, TCSuCouponSubViewCol::kHeight});
        item->setDic(m_kDataSource[i]);
        // The choice is compared by content, not by index, so it survives a reload that reorders
        // the accounts.
        item->setSelected(m_kSelectDic && *m_kSelectDic == m_kDataSource[i]);
        item->setOnTap([weak, i](TCSuCouponSubViewCol&) {
            if (auto self = std::static_pointer_cast<TCSuCouponSubView>(weak.lock())) self->didSelectItemAtIndex(i);
        });
        m_pCollectionView->addSubview(item);
        m_vItems.push_back(item);
        bottom = y + TCSuCouponSubViewCol::kHeight;
    }
    // The last item's lower edge sets the scroll height; an empty list leaves it at 0.
    m_pCollectionView->setContentSize({width, bottom});
}

void TCSuCouponSubView::didSelectItemAtIndex(size_t index) {
    // m_vItems and m_kDataSource have equal length after reloadData(), so this one check covers
    // both lookups.
    if (index >= m_vItems.size()) return;
    m_kSelectDic = m_kDataSource[index];
    for (size_t i = 0; i < m_vItems.size(); ++i) m_vItems[i]->setSelected(i == index);
}

void TCSuCouponSubView::doGet() {
    if (!m_kSelectDic) {
        QDLMessage::showMessage(std::string("请选择要领取的小号"), this);
        return;
    }
    auto self = std::static_pointer_cast<TCSuCouponSubView>(shared_from_this());
    // The same flag and id that chose the account list go into the claim, together with the chosen
    // account's "id".
    TCSuCouponVC::claim(
        forAll(), m_sCid, JSONValue::at(*m_kSelectDic, "id"),
        [self](const nlohmann::json& reply) {
            // This toast is not tied to the picker, because on success the picker leaves the
            // screen right after it.
            QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")));
            if (JSONValue::intValue(JSONValue::at(reply, "a")) == 1) self->doClose();
        },
        [self](const std::string&) { QDLMessage::showMessage(std::string("服务器错误"), self.get()); });
}

void TCSuCouponSubView::doClose() {
    // The cover is held while the picker leaves it, then taken off the screen too.
    const std::shared_ptr<oskit::View> cover = superview() ? superview()->shared_from_this() : nullptr;
    removeFromSuperview();
    if (cover) cover->removeFromSuperview();
    // The choice and list are cleared before reloadData(), which then only removes the old items.
    // If shown again, the picker stays empty until loadData() is called.
    m_kSelectDic.reset();
    m_kDataSource = nlohmann::json::array();
    reloadData();
}
