#pragma once
// A row of the reservation lists: the game's icon, its name, a summary line "%@ %@ %@人在玩"
// (welfare, size, players), up to three welfare tags (labels tagged 10, 11 and 12) and a
// discount tag, each hidden when the game has none. Main thread.
#include <memory>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderModel.h"

class TCSuOrderCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCSuOrderCell";

    TCSuOrderCell();
    const char* className() const override { return "TCSuOrderCell"; }

    const std::shared_ptr<TCSuOrderModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCSuOrderModel> model);

    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_pIconView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_pShowL; }
    const std::shared_ptr<oskit::Label>& tagL() const { return m_pTagL; }

private:
    std::shared_ptr<TCSuOrderModel> m_pModel;
    std::shared_ptr<oskit::ImageView> m_pIconView;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pShowL;
    std::shared_ptr<oskit::Label> m_pTagL;
};
