// The balance records against the platform mock: the six lists of the three balances
// with their filters, what each tab and filter change sends, the rows, the paging and a
// refused first page.
#include <gtest/gtest.h>

#include "CentreFixture.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBillVC.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using omsa_test::PlatformMock;
using Strings = std::vector<std::string>;

// Opens the records screen for one balance, then reads back what it asked the platform mock for
// and what it shows. Tests queue a reply before the step that requests it and call handleReplies()
// after a tap or refresh, before looking at the result.
class Records : public omsa_test::CentreFixture {
protected:
    // The flags choose the balance: ptb for coins, stars for star coins, neither for cash coupons.
    // They are set before the screen is presented, because the first load must already go to that
    // balance's list.
    std::shared_ptr<TCSuBillVC> open(bool ptb, bool stars) {
        auto screen = m_kMain.run([ptb, stars] {
            auto s = std::make_shared<TCSuBillVC>();
            s->setIsPtb(ptb);
            s->setIsStars(stars);
            return s;
        });
        return present(screen);
    }
    // The last list request: its path and fields.
    std::pair<std::string, json> last() {
        // With no request yet it returns an empty pair, so a comparison fails plainly instead of
        // reading back() of an empty vector.
        const auto all = m_kMock.requests();
        return all.empty() ? std::pair<std::string, json>() : std::make_pair(all.back().path, all.back().fields);
    }
    bool menuShows() {
        return m_kMain.run([this] { return m_pDriver->find("menu").refusal == oskit::ScreenDriver::Refusal::None; });
    }
};

// The whole object is compared, so a missing or extra field fails too. Numbers are sent as text:
// screen 0, page 1 gives "0" and "1".
json listFields(int screen, int page) {
    return {{"username", "u1"}, {"appid", "101"}, {"type", "ios"}, {"screen", std::to_string(screen)},
            {"pagecode", std::to_string(page)}};
}

// One balance's expected titles, list paths and filters. An empty options list means that the tab
// shows no filter menu; otherwise its first option is the menu's title when the tab opens.
struct Balance {
    const char* name;
    bool ptb, stars;
    const char* title;
    const char* shown;
    const char* incomePath;
    Strings incomeOptions;
    const char* expensePath;
    Strings expenseOptions;
};

class EachBalance : public Records, public ::testing::WithParamInterface<Balance> {};

TEST_P(EachBalance, ListsTabsAndFilters) {
    const Balance& b = GetParam();
    const omsa_test::Watched screen = open(b.ptb, b.stars);
    m_kMain.run([&] {
        EXPECT_EQ(screen->navTitleL()->text(), b.title);
        EXPECT_EQ(screen->showL()->text(), b.shown);
        EXPECT_EQ(screen->view()->backgroundColor(), (oskit::Color{250 / 255.0, 250 / 255.0, 250 / 255.0, 1}));
        if (!b.incomeOptions.empty()) {
            EXPECT_EQ(screen->menu()->title(), b.incomeOptions.front());
        }
    });
    // The first load: "screen" 0, whatever the filter shows.
    EXPECT_EQ(last(), std::make_pair(std::string(b.incomePath), listFields(0, 1)));
    EXPECT_EQ(menuShows(), !b.incomeOptions.empty());
    // The count is needed because last() could not tell a repeated request from the earlier one.
    const size_t count = m_kMock.requests().size();
    tap("oneBtn");  // the selected tab: nothing
    handleReplies();
    EXPECT_EQ(m_kMock.requests().size(), count);
    tap("twoBtn");
    handleReplies();
    // Changing tab sends "screen" 1, not the first load's 0, even where the expense tab has no
    // filter.
    EXPECT_EQ(last(), std::make_pair(std::string(b.expensePath), listFields(1, 1)));
    EXPECT_EQ(menuShows(), !b.expenseOptions.empty());
    if (!b.expenseOptions.empty()) {
        EXPECT_EQ(m_kMain.run([&] { return screen->menu()->title(); }), b.expenseOptions.front());
    }
    // The filter's options of the tab, each sent as its place + 1.
    const Strings& options = b.expenseOptions.empty() ? b.incomeOptions : b.expenseOptions;
    // Coins have no filter and end here. Star coins filter only their income, so the test goes
    // back to the first tab; cash coupons stay on the expense tab.
    if (options.empty()) return;
    if (b.expenseOptions.empty()) {
        tap("oneBtn");
        handleReplies();
    }
    // Runs from the last option to the first, so the first pick differs from the one already
    // shown. For star coins it sends "screen" 2, then 1. The test i-- > 0 stops the unsigned index
    // before it wraps.
    for (size_t i = options.size(); i-- > 0;) {
        tap("menu");
        tap(options[i]);
        handleReplies();
        EXPECT_EQ(last().second, listFields(int(i) + 1, 1)) << options[i];
        EXPECT_EQ(m_kMain.run([&] { return screen->menu()->title(); }), options[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Balances, EachBalance,
    ::testing::Values(Balance{"Coins", true, false, "平台币明细", "平台币", "Userexpand/getptblog", {},
                              "Userexpand/payptblog", {}},
                      Balance{"CashCoupons", false, false, "代金券明细", "代金券", "Sdkhome/getdjqlog",
                              {"后台代充", "金币兑换", "渠道代充"}, "Sdkhome/paydjqlog", {"游戏充值", "代理撤回"}},
                      Balance{"StarCoins", false, true, "星币明细", "星币", "Sdkhome/getstarcoinlog",
                              {"后台发放", "金币兑换"}, "Sdkhome/paystarcoinlog", {}}),
    [](const ::testing::TestParamInfo<Balance>& info) { return std::string(info.param.name); });

// A successful list reply. The list is complete when now equals total.
json page(const json& lists, int now, int total) {
    return {{"a", 1}, {"c", {{"lists", lists}, {"now_page", now}, {"total_page", total}}}};
}

TEST_F(Records, RowsPagesAndARefusedFirstPage) {
    const json entry = {{"time", "2026-12-01 10:00"}, {"remark", "充值"}, {"money", 50}};
    // Queued before the screen opens, because opening it sends the first request.
    m_kMock.queue("Userexpand/getptblog", PlatformMock::plain(page(json::array({entry}), 1, 2)));
    const omsa_test::Watched screen = open(true, false);
    // Joins each row's time, remark and amount with spaces. A missing or foreign cell gives "no
    // cell", so the comparison fails without following a null pointer.
    const auto rows = [&] {
        return m_kMain.run([&] {
            Strings out;
            const auto& table = screen->tableView();
            for (size_t r = 0; r < table->numberOfRows(); ++r) {
                auto cell = std::dynamic_pointer_cast<TCSuBillCell>(table->cellForRowAtIndexPath({0, r}));
                if (!cell) return Strings{"no cell"};
                out.push_back(cell->timeL()->text() + " " + cell->extL()->text() + " " + cell->numL()->text());
            }
            return out;
        });
    };
    const auto footer = [&] {
        return m_kMain.run([&] { return screen->tableView()->refreshFooter()->currentTitle(); });
    };
    EXPECT_EQ(rows(), Strings{"2026-12-01 10:00 充值 +50"});
    // Page 1 of 2 has loaded, so the footer must not yet say that everything is there.
    EXPECT_NE(footer(), "已全部加载完毕");
    // The next page is asked for as page 2 and appended; it is the last.
    m_kMock.queue("Userexpand/getptblog",
                  PlatformMock::plain(page(json::array({{{"time", "t2"}, {"remark", nullptr}, {"money", "7.5"}}}), 2, 2)));
    m_kMain.run([&] { screen->tableViewDidTriggerFooterRefresh(); });
    handleReplies();
    EXPECT_EQ(last().second, listFields(0, 2));
    // A null remark shows as empty text, hence the two spaces in "t2  +7.5". The amount may come
    // as a number or as text.
    EXPECT_EQ(rows(), (Strings{"2026-12-01 10:00 充值 +50", "t2  +7.5"}));
    EXPECT_EQ(footer(), "已全部加载完毕");
    // The expense tab replaces the rows, signed "-".
    m_kMock.queue("Userexpand/payptblog", PlatformMock::plain(page(json::array({entry}), 1, 1)));
    tap("twoBtn");
    handleReplies();
    // The same entry as before now reads -50: the sign comes from the tab, not from the reply.
    EXPECT_EQ(rows(), Strings{"2026-12-01 10:00 充值 -50"});
    // A refused first page is toasted and keeps the rows.
    m_kMock.queue("Userexpand/payptblog", PlatformMock::plain({{"a", 0}, {"b", "请稍后再试"}}));
    // The header refresh asks for the first page again, and this time the reply refuses it.
    m_kMain.run([&] { screen->tableViewDidTriggerHeaderRefresh(); });
    handleReplies();
    EXPECT_EQ(rows(), Strings{"2026-12-01 10:00 充值 -50"});
    // The refusal's own text is the only toast of the whole test, so the earlier loads showed
    // none.
    EXPECT_EQ(toasts(), Strings{"请稍后再试"});
}

}  // namespace OMSA_UNITY_ID
