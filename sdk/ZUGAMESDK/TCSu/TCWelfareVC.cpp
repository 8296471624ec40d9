// The welfare page; see TCWelfareVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVC.h"

#include <cmath>

#include "oskit/TabBarController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVipCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

constexpr double kMargin = 16;   // around the cards and inside them
constexpr double kGap = 12;      // between the cards
constexpr double kFanliHeight = 90;
constexpr size_t kTabService = 4;  // the customer-service tab

std::shared_ptr<oskit::View> card(const char* id) {
    auto v = std::make_shared<oskit::View>();
    v->setBackgroundColor({1, 1, 1, 1});
    v->setCornerRadius(10);
    v->setAccessibilityIdentifier(id);
    return v;
}

// A null selected title leaves the button with its normal title in both states, as for the rebate
// button, which never toggles. The size of 90 by 28 is the one the layout arithmetic repeats; the
// origin is set later.
std::shared_ptr<oskit::Button> button(const char* normal, const char* selected, const char* id) {
    auto b = std::make_shared<oskit::Button>(oskit::Rect{0, 0, 90, 28});
    b->setTitle(normal, oskit::ControlState::Normal);
    if (selected != nullptr) b->setTitle(selected, oskit::ControlState::Selected);
    b->setTitleFont({13, false}, oskit::ControlState::Normal);
    b->setTitleColor(UIColorXTExtention::colorWithHexString("#4816CA"), oskit::ControlState::Normal);
    b->setAccessibilityIdentifier(id);
    return b;
}

}  // namespace

void TCWelfareVC::viewDidLoad() {
    view()->setBackgroundColor({0, 0, 0, 0});
    initUI();
    loadData();
}

// Builds the three cards once and leaves them empty: the table and the welfare text start with a
// height of 0, and showReply fills them and calls layOut again.
void TCWelfareVC::initUI() {
    const oskit::Rect bounds = view()->bounds();
    m_pScrollView = std::make_shared<oskit::ScrollView>(bounds);
    m_pScrollView->setAccessibilityIdentifier("welfareScroll");
    view()->addSubview(m_pScrollView);
    // The page owns these buttons, so their actions hold it weakly; a strong pointer would make a
    // cycle that keeps the page alive. A tap after the page is gone does nothing.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    auto action = [weak](void (TCWelfareVC::*fn)()) {
        return [weak, fn](oskit::Button&) {
            if (auto self = std::static_pointer_cast<TCWelfareVC>(weak.lock())) (self.get()->*fn)();
        };
    };
    // The width inside a card: the margin outside it and the one inside it, on both sides. A page
    // 375 wide gives 375 - 64 = 311.
    const double inner = bounds.width - 4 * kMargin;

    m_pFanliView = card("fanliView");
    UIViewExtension::setShadowWithRadius(*m_pFanliView, 10);
    // The 100 taken off is the button's 90 plus a gap of 10. With inner at 311 the label ends at
    // 227 and the button starts at 237.
    m_pFanliL = std::make_shared<oskit::Label>(oskit::Rect{kMargin, kMargin, inner - 100, kFanliHeight - 2 * kMargin});
    m_pFanliL->setFont({14, false});
    m_pFanliL->setNumberOfLines(0);
    m_pFanliL->setAccessibilityIdentifier("fanliL");
    m_pFanliBtn = button("申请返利", nullptr, "fanliBtn");
    m_pFanliBtn->setFrame({kMargin + inner - 90, (kFanliHeight - 28) / 2, 90, 28});
    m_pFanliBtn->setBorderWidth(1);
    m_pFanliBtn->setBorderColor(UIColorXTExtention::colorWithHexString("#4816CA"));
    m_pFanliBtn->setCornerRadius(14);
    m_pFanliBtn->addTouchUpInsideAction(action(&TCWelfareVC::doFanliBtnClick));
    m_pFanliView->addSubview(m_pFanliL);
    m_pFanliView->addSubview(m_pFanliBtn);

    m_pVipView = card("vipView");
    m_pVipView->setBorderColor(UIColorXTExtention::colorWithHexString("#F08726"));
    m_pVipView->setBorderWidth(1);
    m_pTableView = std::make_shared<oskit::TableView>(oskit::Rect{kMargin, kMargin, inner, 0});
    std::shared_ptr<oskit::ViewController> self = shared_from_this();
    // These pointers share the page's ownership count but point at its data source and delegate
    // bases. shared_from_this needs a page that a shared_ptr already owns when viewDidLoad runs.
    m_pTableView->setDataSource(std::shared_ptr<oskit::TableViewDataSource>(self, this));
    m_pTableView->setTableDelegate(std::shared_ptr<oskit::TableViewDelegate>(self, this));
    m_pTableView->setRowHeight(kRowHeight);
    // Folding only shortens the table's frame, so the rows past it have to be clipped or they
    // would draw over the button below.
    m_pTableView->setClipsToBounds(true);
    m_pVipBtn = button("查看全部", "收起", "vipBtn");
    m_pVipBtn->addTouchUpInsideAction(action(&TCWelfareVC::doVipBtnClick));
    m_pVipView->addSubview(m_pTableView);
    m_pVipView->addSubview(m_pVipBtn);

    m_pFuliView = card("fuliView");
    UIViewExtension::setShadowWithRadius(*m_pFuliView, 10);
    m_pFuliL = std::make_shared<TCShowLabel>();
    m_pFuliL->setFont({14, false});
    m_pFuliL->setTextColor(UIColorXTExtention::colorWithHexString("#666666"));
    m_pFuliL->setAccessibilityIdentifier("fuliL");
    m_pFuliL->setFrame({kMargin, kMargin, inner, 0});
    m_pFuliBtn = button("展开", "收起", "fuliBtn");
    m_pFuliBtn->addTouchUpInsideAction(action(&TCWelfareVC::showFuliOrClose));
    m_pFuliView->addSubview(m_pFuliL);
    m_pFuliView->addSubview(m_pFuliBtn);

    for (const auto& v : {m_pFanliView, m_pVipView, m_pFuliView}) m_pScrollView->addSubview(v);
    layOut();
}

// Stacks the cards from the top, with y as the running offset, using the four stored heights.
// Whoever changes a height or a bottom calls this afterwards, since nothing else moves the cards.
// Before the reply the cards start at 12, 114 and 198, and the content is 266 high.
void TCWelfareVC::layOut() {
    const double width = view()->bounds().width - 2 * kMargin;
    double y = kGap;
    m_pFanliView->setFrame({kMargin, y, width, kFanliHeight});
    y += kFanliHeight + kGap;

    m_pTableView->setFrame({kMargin, kMargin, width - 2 * kMargin, m_dTableViewH});
    const double tableBottom = kMargin + m_dTableViewH;
    m_pVipBtn->setFrame({(width - 90) / 2, tableBottom + 6, 90, 28});
    // The bottom of 40 holds the button's gap of 6, its 28 and 6 more; it is 0 when the button is
    // hidden. Six rows of 44 give 16 + 264 + 40 + 16 = 336 with the button.
    const double vipHeight = tableBottom + m_dTableViewBottom + kMargin;
    m_pVipView->setFrame({kMargin, y, width, vipHeight});
    y += vipHeight + kGap;

    const oskit::Rect text = m_pFuliL->frame();
    // The qualified call runs Label's own setFrame, whatever TCShowLabel does in its own, so the
    // height worked out here is applied as it is.
    m_pFuliL->oskit::Label::setFrame({text.x, text.y, text.width, m_dFuliH});
    const double textBottom = kMargin + m_dFuliH;
    m_pFuliBtn->setFrame({(width - 90) / 2, textBottom + 6, 90, 28});
    // Unlike the VIP card, no margin is added here: m_dFuliBottom already holds it, as 16 without
    // the button or 40 with it.
    const double fuliHeight = textBottom + m_dFuliBottom;
    m_pFuliView->setFrame({kMargin, y, width, fuliHeight});
    y += fuliHeight + kGap;

    m_pScrollView->setContentSize({view()->bounds().width, y});
}

void TCWelfareVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    // A value the store lacks goes out as an empty string, so all four keys are in each request.
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"gid", store.gameID().value_or("")},
                                 {"cpsId", store.chanelid().value_or("")},
                                 {"appid", store.appID().value_or("")}};
    // The reply may come after the page is closed; both callbacks then find the pointer empty and
    // do nothing.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SuWelfareURL, keys,
        [weak](const nlohmann::json& reply) {
            auto self = std::static_pointer_cast<TCWelfareVC>(weak.lock());
            if (!self) return;
            // On any other code the message is shown and the cards stay as they were, without even
            // the table's header row.
            if (JSONValue::intValue(JSONValue::at(reply, "a")) != 1) {
                QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), self->view().get());
                return;
            }
            self->showReply(JSONValue::at(reply, "c"));
        },
        [weak](const std::string&) {
            if (auto self = weak.lock()) QDLMessage::showMessage(std::string("服务器错误"), self->view().get());
        });
}

double TCWelfareVC::foldedFuliHeight() const { return std::ceil(m_pFuliL->lineHeight() * 3); }

// Takes the texts and rows first, then works out the heights, then lays out. The table is reloaded
// last, when its frame already has the new height.
void TCWelfareVC::showReply(const nlohmann::json& data) {
    m_pFanliL->setText(JSONValue::textAt(data, "fanli"));

    // Row 0 is the header, under the same two keys the cell reads for a level, so every row count
    // below includes it.
    m_kDataSource = nlohmann::json::array({{{"item1", "等级"}, {"item2", "充值"}}});
    // A list of another type, or none, brings no levels.
    const nlohmann::json levels = JSONValue::at(data, "vipList");
    if (levels.is_array()) {
        for (const nlohmann::json& level : levels) m_kDataSource.push_back(level);
    }

    const oskit::Rect text = m_pFuliL->frame();
    // The 64 is four margins, the same width initUI gave the label. It is set before the line
    // count and the full height are read, as both depend on where the text wraps.
    m_pFuliL->setFrame({text.x, text.y, view()->bounds().width - 64, text.height});
    m_pFuliL->setText(URLEncode::trimmedWhitespaceAndNewlineString(JSONValue::textAt(data, "box_content")));
    // Three lines are shown whole and need no button; a fourth folds the text. The folded case
    // leaves m_dFuliBottom at its initial 40, and so does the table's case with a button:
    // showReply runs for the single request made in viewDidLoad.
    if (m_pFuliL->rows() < 4) {
        m_dFuliH = double(m_pFuliL->maxHeight());
        m_pFuliBtn->setHidden(true);
        m_dFuliBottom = 16;
    } else {
        // Folded to three lines; the button's selection is left as it is.
        m_dFuliH = foldedFuliHeight();
        m_pFuliBtn->setHidden(false);
    }

    const size_t rows = m_kDataSource.size();
    m_dTableViewH = double(rows) * kRowHeight;
    // The header counts, so two levels make three rows and no button, while five levels make six
    // rows, 264 high, with one.
    if (rows < 4) {
        m_dTableViewBottom = 0;
        m_pVipBtn->setHidden(true);
    } else {
        m_pVipBtn->setHidden(false);
        // Selected means shown whole, which is how the table starts, so the title offers to fold
        // it and the first tap does.
        m_pVipBtn->setSelected(true);
    }
    layOut();
    m_pTableView->reloadData();
}

// Without a tab bar controller around the page the tap does nothing.
void TCWelfareVC::doFanliBtnClick() {
    if (oskit::TabBarController* tabs = tabBarController()) tabs->setSelectedIndex(kTabService);
}

// The selection flips first and the new state picks the height: a tap on the unselected button
// selects it and gives the text its full height, the next one goes back to three lines.
void TCWelfareVC::showFuliOrClose() {
    m_pFuliBtn->setSelected(!m_pFuliBtn->isSelected());
    m_dFuliH = m_pFuliBtn->isSelected() ? double(m_pFuliL->maxHeight()) : foldedFuliHeight();
    layOut();
}

// The same toggle for the table. With six rows, selected gives 6 * 44 = 264 and unselected 176.
// The rows are the same in both states, so there is no reload.
void TCWelfareVC::doVipBtnClick() {
    m_pVipBtn->setSelected(!m_pVipBtn->isSelected());
    m_dTableViewH = m_pVipBtn->isSelected() ? double(m_kDataSource.size()) * kRowHeight : kFoldedTableHeight;
    layOut();
}

std::shared_ptr<oskit::TableViewCell> TCWelfareVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                         oskit::IndexPath path) {
    std::shared_ptr<TCWelfareVipCell> cell =
        std::dynamic_pointer_cast<TCWelfareVipCell>(table.dequeueReusableCellWithIdentifier(TCWelfareVipCell::kIdentifier));
    // Nothing to reuse, or a cell of another type, leads to a new one.
    if (!cell) cell = std::make_shared<TCWelfareVipCell>();
    // Set for every row, not just the header: a reused cell may still wear the header's colours.
    cell->setIsFirst(path.row == 0);
    if (path.row < m_kDataSource.size()) cell->setDic(m_kDataSource[path.row]);
    return cell;
}
