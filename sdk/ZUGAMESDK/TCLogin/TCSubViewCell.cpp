// A chooser row; see TCSubViewCell.h.
#include "sdk/ZUGAMESDK/TCLogin/TCSubViewCell.h"

#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"

// Builds a row's two labels once and fills them for each sub-account. The constructor lays them
// side by side in a 270 by 55 row, and setModel then writes only text and visibility, so one cell
// can serve many rows.
TCSubViewCell::TCSubViewCell() : oskit::TableViewCell(kReuseIdentifier) {
    setFrame({0, 0, 270, 55});
    m_pName = std::make_shared<oskit::Label>(oskit::Rect{15, 0, 170, 55});
    m_pName->setAccessibilityIdentifier("nameL");
    m_pName->setFont({15, false});
    m_pName->setTextColor({0.2, 0.2, 0.2, 1});
    contentView()->addSubview(m_pName);
    m_pLast = std::make_shared<oskit::Label>(oskit::Rect{190, 17, 70, 21});
    m_pLast->setAccessibilityIdentifier("lastL");
    m_pLast->setText("上次登录");
    m_pLast->setFont({12, false});
    m_pLast->setTextColor(TCFormKit::kAccent);
    m_pLast->setTextAlignment(oskit::TextAlignment::Right);
    contentView()->addSubview(m_pLast);
}

void TCSubViewCell::setModel(const TCSubViewModel& model) {
    // A missing nickname writes an empty text, so a reused cell does not keep the last row's name.
    m_pName->setText(model.nickname.value_or(""));
    m_pLast->setHidden(!model.isLast());
}
