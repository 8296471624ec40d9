#pragma once
// A post of the activities page: a card with the post's tag ("flag" on its colour
// "flag_color", clear when that is no colour), title, "发布时间：%@" and picture.
// Main thread.
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCActivityCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCActivityCell";

    TCActivityCell();
    const char* className() const override { return "TCActivityCell"; }

    const std::shared_ptr<nlohmann::json>& dic() const { return m_pDic; }
    void setDic(std::shared_ptr<nlohmann::json> dic);
    // The list base fills rows through setModel.
    void setModel(std::shared_ptr<nlohmann::json> dic) { setDic(std::move(dic)); }

    const std::shared_ptr<oskit::View>& bgView() const { return m_pBgView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& tagL() const { return m_pTagL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::ImageView>& picView() const { return m_pPicView; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    std::shared_ptr<nlohmann::json> m_pDic;
    std::shared_ptr<oskit::View> m_pBgView;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pTagL;
    std::shared_ptr<oskit::Label> m_pTimeL;
    std::shared_ptr<oskit::ImageView> m_pPicView;
};
