#pragma once
// The sub-account chooser of the login panel. loadData shows the account's name and asks
// for its sub-accounts (coded "loginxiao/xiaohao" {z user name, c game, e channel, f
// app, t "ios"}): a non-empty "data" fills the list (the avatar from "headimage"), else
// the placeholder avatar shows and the reply's "msg" is toasted. "addSub" asks for a
// name in an alert ("添加新小号"): 1 to 8 UTF-16 units go to "loginxiao/addxiaohao"
// (the list's keys and x), whose "code" 1 replaces the list, else "msg" is toasted on
// the top window; other names toast "请输入有效字符". Picking a row asks whether that
// sub-account may log in now (plain "Index/adddllog"): "a" 1 or more hands it to
// loginBlock, 0 or less shows the server's "b" in an alert "提示" whose "确定" empties
// the list and removes the chooser; no server toasts "服务器错误". Requests show the
// progress indicator over the chooser; alerts are presented from myVC. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubViewModel.h"

class TCSubView : public oskit::View, public oskit::TableViewDataSource, public oskit::TableViewDelegate {
public:
    using LoginBlock = std::function<void(const std::shared_ptr<TCSubViewModel>& model)>;

    static std::shared_ptr<TCSubView> ViewFromXib();
    const char* className() const override { return "TCSubView"; }

    void loadData();
    void addSub();
    void doLogout();

    void setMyVC(const std::shared_ptr<oskit::ViewController>& vc) { m_pMyVC = vc; }
    void setLoginBlock(LoginBlock block) { m_fnLogin = std::move(block); }
    const std::vector<std::shared_ptr<TCSubViewModel>>& dataSource() const { return m_vData; }
    const std::shared_ptr<oskit::TableView>& tableView() const { return m_pTable; }
    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_pIcon; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pName; }

    size_t numberOfRowsInSection(oskit::TableView&, size_t section) override;
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) override;

private:
    TCSubView();
    // The keys of the list request (and of the add request, which adds "x").
    static nlohmann::json listParameters();
    void addSubNameWithName(const std::string& name);
    void checkLoginDataWithModel(const std::shared_ptr<TCSubViewModel>& model);
    void showAlterWithTitle(const std::string& text);
    void setData(std::vector<std::shared_ptr<TCSubViewModel>> data);
    std::weak_ptr<TCSubView> weakSelf();

    std::shared_ptr<oskit::TableView> m_pTable;
    std::shared_ptr<oskit::Label> m_pName;
    std::shared_ptr<oskit::ImageView> m_pIcon;
    std::vector<std::shared_ptr<TCSubViewModel>> m_vData;
    std::weak_ptr<oskit::ViewController> m_pMyVC;
    LoginBlock m_fnLogin;
};
