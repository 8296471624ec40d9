#pragma once
// The comment list, the second page of the strategy tab ("评论"): a banner that opens
// the comment rules, the row "游戏点评" with the sort menu ("按时间" sends "px" 0,
// "按热度" 1, the first choice), and the game's comments page by page
// (Sdkcomments/get), pulled down to load the first page again. Choosing a sort order,
// the same one too, loads the first page again and replaces the rows. A tap on a
// comment opens its thread. The input bar along the bottom posts a comment. On a screen
// too short to keep the banner and the header row above the list with room for the
// list (a phone held sideways), they head the list and scroll away with it. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "oskit/ImageView.h"
#include "sdk/ZUGAMESDK/TCSu/TCDropMenu.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingListVC.h"

class TCPingVC : public TCPingListVC {
public:
    static constexpr double kBannerHeight = 44;
    static constexpr double kHeaderRowHeight = 30;
    static constexpr double kMenuRowHeight = 30;
    // The least room the list keeps below a banner and header row that stay in place;
    // with less, they head the list and scroll away with it.
    static constexpr double kMinListRoom = 200;
    static constexpr const char* kRulesPageName = "评论规则";

    const char* className() const override { return "TCPingVC"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const std::shared_ptr<oskit::ImageView>& picView() const { return m_pPicView; }
    const std::shared_ptr<oskit::View>& topView() const { return m_pTopView; }
    const std::shared_ptr<TCDropMenu>& menu() const { return m_pMenu; }
    const std::vector<std::string>& menuArr() const { return m_vMenuArr; }
    // The sort order sent as "px": the index of its title in menuArr.
    int flag() const { return m_nFlag; }

    // Sorts by the option of menuArr and loads the first page.
    void didSelectMenuIndex(size_t index);
    // Opens the comment rules.
    void goToRoleVC();

    double heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) override;
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

protected:
    const char* listPath() const override;
    nlohmann::json listKeys() const override { return {{"px", m_nFlag}}; }

private:
    // The banner on top, the header row under it, the input bar at the bottom, the table
    // between; on a screen too short for that, the banner and the header row head the
    // table, which reaches up to the top.
    void layOut();

    std::shared_ptr<oskit::ImageView> m_pPicView;
    std::shared_ptr<oskit::View> m_pTopView;
    std::shared_ptr<oskit::View> m_pListHead;  // the table's head on a short screen
    std::shared_ptr<TCDropMenu> m_pMenu;
    std::vector<std::string> m_vMenuArr;
    int m_nFlag = 1;
};
