#pragma once
// A row of the sub-account screen: in a bordered box, the sub-account's nickname, the
// mark of the one played last ("lastL"), and a fold button ("btn") that unfolds the row
// to show the role, level and server ("titlesView": "角色名：%@", "等级：%@",
// "区服：%@"). Folded the row is 66 high, unfolded 96; a tap on the button flips the
// fold state, keeps it in the model and asks, through doRefreshBlock with the row's
// index path, for the row to be laid out again at its new height. Main thread.
#include <functional>
#include <memory>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameModel.h"

class TCSuSuNameCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCSuSuNameCell";
    static constexpr double kFoldedHeight = 66;
    static constexpr double kUnfoldedHeight = 96;

    TCSuSuNameCell();
    const char* className() const override { return "TCSuSuNameCell"; }

    const std::shared_ptr<TCSuSubNameModel>& model() const { return m_pModel; }
    // Shows the model and applies its fold state.
    void setModel(std::shared_ptr<TCSuSubNameModel> model);
    oskit::IndexPath indexPath() const { return m_kIndexPath; }
    void setIndexPath(oskit::IndexPath path) { m_kIndexPath = path; }
    void setDoRefreshBlock(std::function<void(oskit::IndexPath)> block) { m_fnRefresh = std::move(block); }

    // Shows the row unfolded or folded: the button's selection, its distance to the
    // row's bottom (40 unfolded, 10 folded) and the titles' visibility.
    void setBtnIsShow(bool isShow);
    // The fold button's action.
    void doBtnClick(oskit::Button& sender);

    const std::shared_ptr<oskit::View>& titlesView() const { return m_pTitlesView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& lastL() const { return m_pLastL; }
    const std::shared_ptr<oskit::View>& bgView() const { return m_pBgView; }
    const std::shared_ptr<oskit::Button>& btn() const { return m_pBtn; }
    const std::shared_ptr<oskit::Label>& roleL() const { return m_pRoleL; }
    const std::shared_ptr<oskit::Label>& levelL() const { return m_pLevelL; }
    const std::shared_ptr<oskit::Label>& serverL() const { return m_pServerL; }
    double btnBottom() const { return m_dBtnBottom; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    std::shared_ptr<TCSuSubNameModel> m_pModel;
    oskit::IndexPath m_kIndexPath;
    std::function<void(oskit::IndexPath)> m_fnRefresh;
    std::shared_ptr<oskit::View> m_pTitlesView;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pLastL;
    std::shared_ptr<oskit::View> m_pBgView;
    std::shared_ptr<oskit::Button> m_pBtn;
    std::shared_ptr<oskit::Label> m_pRoleL;
    std::shared_ptr<oskit::Label> m_pLevelL;
    std::shared_ptr<oskit::Label> m_pServerL;
    double m_dBtnBottom = 10;
};
