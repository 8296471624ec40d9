#pragma once
// A row of the guides list: a card with the guide's picture, its title and
// "发布时间：%@" with its date as the server wrote it. The row keeps the guide's
// dictionary as it came. Main thread.
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCStrategyCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCStrategyCell";

    TCStrategyCell();
    const char* className() const override { return "TCStrategyCell"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    // The list hands its items over as the rows' models.
    void setModel(const std::shared_ptr<nlohmann::json>& dic) { setDic(dic ? *dic : nlohmann::json()); }

    const std::shared_ptr<oskit::View>& bgView() const { return m_pBgView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::ImageView>& picView() const { return m_pPicView; }

private:
    nlohmann::json m_kDic;
    std::shared_ptr<oskit::View> m_pBgView;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pTimeL;
    std::shared_ptr<oskit::ImageView> m_pPicView;
};
