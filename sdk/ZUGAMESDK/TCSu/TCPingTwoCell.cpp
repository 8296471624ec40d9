// A row of a comment's thread; see TCPingTwoCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoCell.h"

#include "oskit/Device.h"

namespace {

// The picture at the left; the text under the author's name, indented to it.
constexpr double kTextX = 61;
constexpr double kTextTop = 52;
constexpr double kBottom = 12;

double textWidth() { return oskit::Screen::main().width() - kTextX - 15; }

}  // namespace

double TCPingTwoCell::heightForModel(const TCPingModel& model) {
    return kTextTop + TCPingFill::textHeight(model.content, textWidth()) + kBottom;
}

TCPingTwoCell::TCPingTwoCell() : oskit::TableViewCell(kIdentifier) {
    TCPingFill::addAuthorViews(m_kOutlets, *contentView(), 15, 12, 36, [](oskit::View& sender) {
        if (auto* cell = TCPingFill::enclosing<TCPingTwoCell>(&sender)) cell->goToWebVc();
    });
    TCPingFill::addTextView(m_kOutlets, *contentView(), kTextX, kTextTop, textWidth());
    m_kOutlets.payPicLeft = &m_dPayPicLeft;
}

void TCPingTwoCell::setModel(std::shared_ptr<TCPingModel> model) {
    m_pModel = std::move(model);
    if (m_pModel) TCPingFill::fill(m_kOutlets, *m_pModel);
}

void TCPingTwoCell::goToWebVc() { TCPingFill::openTitlesPage(m_pMyVC.lock().get()); }
