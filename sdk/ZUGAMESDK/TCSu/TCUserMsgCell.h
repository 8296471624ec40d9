#pragma once
// A row of the message centre: an icon, the title, the time, the text and an unread dot
// that hides once the message is read. Main thread.
#include <memory>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgModel.h"

class TCUserMsgCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCUserMsgCell";

    TCUserMsgCell();
    const char* className() const override { return "TCUserMsgCell"; }

    const std::shared_ptr<TCUserMsgModel>& model() const { return m_pModel; }
    void setModel(std::shared_ptr<TCUserMsgModel> model);

    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_pIconView; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_pShowL; }
    const std::shared_ptr<oskit::View>& pointView() const { return m_pPointView; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    std::shared_ptr<TCUserMsgModel> m_pModel;
    std::shared_ptr<oskit::ImageView> m_pIconView;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pTimeL;
    std::shared_ptr<oskit::Label> m_pShowL;
    std::shared_ptr<oskit::View> m_pPointView;
};
