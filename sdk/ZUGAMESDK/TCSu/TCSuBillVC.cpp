// The records; see TCSuBillVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

// Shows the paged records of one balance, with two tabs and, for some lists, a source filter. The
// balance and tab select a path and its filter options here; m_sUrl and m_nFlag then carry that
// choice into each request. Tab taps, filter picks and pulls on the table all end in load(), whose
// callback turns a reply into the page's items, and the cells are drawn from those. m_pNowBtn is
// the one record of the current tab, so the indicator's place and the sign of the amounts both
// depend on it.
const TCSuBillVC::List& TCSuBillVC::list(bool income) const {
    static const List coins[2] = {{SuUserPtbPayURL, {}}, {SuUserPtbGetURL, {}}};
    static const List coupons[2] = {{SuUserDjqPayURL, {"游戏充值", "代理撤回"}},
                                    {SuUserDjqGetURL, {"后台代充", "金币兑换", "渠道代充"}}};
    static const List stars[2] = {{SuUserStarsPayURL, {}}, {SuUserStarsGetURL, {"后台发放", "金币兑换"}}};
    // Index 0 is expense and 1 is income in each pair. m_bPtb wins if both flags are set, and the
    // titles in viewDidLoad() test the flags in the same order, so the three must change together.
    const List* lists = m_bPtb ? coins : m_bStars ? stars : coupons;
    return lists[income ? 1 : 0];
}

const std::shared_ptr<TCSuDropMenu>& TCSuBillVC::menu() {
    if (!m_pMenu) {
        m_pMenu = TCSuDropMenu::create({0, 0, 100, kOptionHeight});
        // The aliasing constructor shares the controller's ownership while pointing at its data
        // source base. It needs a controller already owned by a shared_ptr, so menu() cannot be
        // called from a constructor.
        m_pMenu->setDataSource(std::shared_ptr<TCSuDropMenuDataSource>(shared_from_this(), this));
    }
    return m_pMenu;
}

void TCSuBillVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    const std::shared_ptr<oskit::View>& v = view();
    v->setBackgroundColor({250 / 255.0, 250 / 255.0, 250 / 255.0, 1});
    const double width = v->frame().width;
    m_pBgView = std::make_shared<oskit::View>(oskit::Rect{0, TCSuLayout::navigationBarBottom(), width, 80});
    m_pBgView->setBackgroundColor({1, 1, 1, 1});
    m_pShowL = std::make_shared<oskit::Label>(oskit::Rect{16, 8, 120, 22});
    m_pShowL->setAccessibilityIdentifier("showL");
    m_pShowL->setFont({15, true});
    m_pBgView->addSubview(m_pShowL);
    // The controller owns the tab buttons and they own their actions, so a strong pointer captured
    // there would form a cycle and keep the controller from being freed.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    auto tab = [&](const char* name, const char* title, double x) {
        auto b = std::make_shared<oskit::Button>(oskit::Rect{x, 38, 60, 34});
        b->setAccessibilityIdentifier(name);
        b->setTitle(title, oskit::ControlState::Normal);
        b->setTitleColor(UIColorXTExtention::colorWithHexString("#333333"), oskit::ControlState::Normal);
        b->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button& sender) { self->doTypeBtnClick(sender); }));
        m_pBgView->addSubview(b);
        return b;
    };
    m_pOneBtn = tab("oneBtn", "收入", 16);
    m_pTwoBtn = tab("twoBtn", "支出", 86);
    // The x of 0 is provisional: layout() centres the bar under the current tab. For the first
    // tab, at x 16 and 60 wide, the centre is 46 and the bar runs from 36 to 56.
    m_pIndicator = std::make_shared<oskit::View>(oskit::Rect{0, 74, 20, 3});
    m_pIndicator->setBackgroundColor(UIColorXTExtention::colorWithHexString("#6137E7"));
    m_pIndicator->setAccessibilityIdentifier("indicator");
    m_pBgView->addSubview(m_pIndicator);
    v->addSubview(m_pBgView);

    m_pShowL->setText(m_bPtb ? "平台币" : m_bStars ? "星币" : "代金券");
    setNavTitle(m_bPtb ? "平台币明细" : m_bStars ? "星币明细" : "代金券明细");
    const List& income = list(true);
    m_vMenu = income.options;
    m_sUrl = income.path;
    // Must be set before layout() below, which dereferences it.
    m_pNowBtn = m_pOneBtn.get();
    // Testing the income list alone is enough, since no balance has options for expense only.
    // Platform coins have none on either tab, so their menu is never added to the panel.
    if (!m_vMenu.empty()) {
        menu()->setTitle(m_vMenu.front());
        menu()->setFrame({width - 16 - 100, 40, 100, kOptionHeight});
        m_pBgView->addSubview(menu());
    }
    tableView()->setBackgroundColor({0, 0, 0, 0});
    tableView()->setRowHeight(kRowHeight);
    layout();
    tableViewDidTriggerHeaderRefresh();
}

void TCSuBillVC::layout() {
    m_pIndicator->setCenter({m_pNowBtn->center().x, m_pIndicator->center().y});
    const oskit::Rect bounds = view()->bounds();
    // The table starts 5 points below the white panel and takes the rest of the height, so a
    // change to the panel's height needs no change here.
    const double top = m_pBgView->frame().y + m_pBgView->frame().height + 5;
    tableView()->setFrame({16, top, bounds.width - 32, bounds.height - top});
}

void TCSuBillVC::doTypeBtnClick(oskit::Button& sender) {
    // A tap on the current tab neither reloads the rows nor resets the filter.
    if (&sender == m_pNowBtn) return;
    m_pNowBtn = &sender;
    layout();
    const List& chosen = list(&sender == m_pOneBtn.get());
    m_sUrl = chosen.path;
    menu()->setHidden(chosen.options.empty());
    // A list without options hides the menu but leaves the previous options in m_vMenu. Going from
    // star-coin income to expense does this, and coming back replaces them.
    if (!chosen.options.empty()) m_vMenu = chosen.options;
    if (!m_vMenu.empty()) menu()->setTitle(m_vMenu.front());
    // Matches the title just set to the first option, since options are sent counting from 1. It
    // is sent for lists without options too.
    m_nFlag = 1;
    tableViewDidTriggerHeaderRefresh();
}

std::string TCSuBillVC::titleForRowInMenu(TCSuDropMenu&, size_t row) {
    // A row beyond the current options yields an empty title instead of reading past the vector.
    return row < m_vMenu.size() ? m_vMenu[row] : std::string();
}

void TCSuBillVC::didSelectRowInMenu(TCSuDropMenu&, size_t row) {
    m_nFlag = int64_t(row) + 1;
    tableViewDidTriggerHeaderRefresh();
}

void TCSuBillVC::tableViewDidTriggerHeaderRefresh() { load(true); }

void TCSuBillVC::tableViewDidTriggerFooterRefresh() { load(false); }

void TCSuBillVC::load(bool first) {
    ShareVale& store = ShareVale::sharedInstance();
    // The keys are built anew on each call, so a request carries the filter and account of that
    // moment. A missing user name or app id goes out as an empty string.
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"appid", store.appID().value_or("")},
                                 {"type", "ios"},
                                 {"screen", m_nFlag}};
    loadPage(m_sUrl, keys, first, [this](const nlohmann::json& reply, bool isFirst, Page& page) {
        // Only a first page is tested for refusal; the reply for a later page goes straight on to
        // be parsed.
        if (isFirst && TCSuRequest::refused(reply, view().get())) {
            return false;
        }
        const nlohmann::json c = JSONValue::at(reply, "c");
        // Each entry is wrapped in its own shared_ptr because cellForRowAtIndexPath() fetches it
        // back through item<nlohmann::json>(), so the two types must stay the same.
        for (const nlohmann::json& entry : arrayAt(c, "lists"))
            page.items.push_back(std::make_shared<nlohmann::json>(entry));
        // A page without its number keeps the one asked for.
        const nlohmann::json now = JSONValue::at(c, "now_page");
        page.page = now.is_null() ? this->page() : int32Of(now);
        page.totalPage = int32Of(JSONValue::at(c, "total_page"));
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCSuBillVC::cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) {
    std::shared_ptr<TCSuBillCell> cell =
        std::dynamic_pointer_cast<TCSuBillCell>(table.dequeueReusableCellWithIdentifier(TCSuBillCell::kIdentifier));
    if (!cell) cell = std::make_shared<TCSuBillCell>();
    std::shared_ptr<nlohmann::json> entry = item<nlohmann::json>(path.row);
    // A row without an entry gets a null value, which overwrites what a reused cell held. The sign
    // is set afterwards because it rebuilds the amount from this dictionary.
    cell->setDic(entry ? *entry : nlohmann::json());
    cell->setIsGet(m_pNowBtn == m_pOneBtn.get());
    return cell;
}
