#pragma once
// A row of the sub-account chooser: the nickname (nameL) and the mark of the sub-account
// used last (lastL, "上次登录"), shown only for that one. Main thread.
#include <memory>

#include "oskit/Label.h"
#include "oskit/TableView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubViewModel.h"

class TCSubViewCell : public oskit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TCSubViewCell";
    TCSubViewCell();
    const char* className() const override { return "TCSubViewCell"; }

    void setModel(const TCSubViewModel& model);
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pName; }
    const std::shared_ptr<oskit::Label>& lastL() const { return m_pLast; }

private:
    std::shared_ptr<oskit::Label> m_pName;
    std::shared_ptr<oskit::Label> m_pLast;
};
