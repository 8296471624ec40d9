#pragma once
// "小号管理": the player's sub-accounts for this game (coded Sdkhome/myxiaohao {username,
// gid, cpsId, appid}), each row with its role, level and server when unfolded. A list
// reply whose "a" is 1 replaces the rows, all folded; any other reply changes nothing
// and says nothing; a failed request toasts "服务器错误". "addSubName" asks for a name in
// the alert "添加新小号" and sends it (coded loginxiao/addxiaohao {z, c, e, f, x}) under a
// progress indicator: "code" 1 asks for the list again, else the toast "小号" followed by
// "msg". Selecting a row renames it through the alert "修改小号昵称" (coded
// Sdkhome/editxiaohao {username, gid, appid, xiaohao, nickname}): "a" 1 asks for the list
// again, else the toast shows "b"; a failed request toasts "服务器错误". "doLogout" runs
// logoutBlock. Replies reach a screen that has gone no more, except the add reply, which
// keeps the screen until it comes. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameModel.h"

class TCSuSubNameVC : public oskit::ViewController,
                      public oskit::TableViewDataSource,
                      public oskit::TableViewDelegate {
public:
    const char* className() const override { return "TCSuSubNameVC"; }
    void viewDidLoad() override;

    void setLogoutBlock(std::function<void()> block) { m_fnLogout = std::move(block); }
    void setIconUrl(std::string url) { m_sIconUrl = std::move(url); }
    const std::string& iconUrl() const { return m_sIconUrl; }
    const std::vector<std::shared_ptr<TCSuSubNameModel>>& dataSource() const { return m_vDataSource; }

    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_pIconView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::TableView>& tableView() const { return m_pTableView; }

    // Asks for the list.
    void loadData();
    // The add button's action: the name alert, then addSubNameWithName.
    void addSubName();
    void addSubNameWithName(const std::string& name);
    // Runs logoutBlock, when set.
    void doLogout();

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return m_vDataSource.size(); }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table,
                                                                oskit::IndexPath path) override;
    double heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;

private:
    void initUI();
    void editSubName(const std::shared_ptr<TCSuSubNameModel>& model, const std::string& nickname);
    std::weak_ptr<TCSuSubNameVC> weakSelf();

    std::function<void()> m_fnLogout;
    std::string m_sIconUrl;
    std::vector<std::shared_ptr<TCSuSubNameModel>> m_vDataSource;
    std::shared_ptr<oskit::ImageView> m_pIconView;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::TableView> m_pTableView;
};
