// The folding label; see TCShowLabel.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCShowLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/util/ShownText.h"

void TCShowLabel::setFrame(const oskit::Rect& frame) {
    m_dX = frame.x;
    m_dY = frame.y;
    m_dWidth = frame.width;
    setNumberOfLines(0);
    oskit::Label::setFrame(frame);
}

void TCShowLabel::setText(std::string given) {
    // A server's text: the main thread lays out only what a screen holds.
    std::string text = omsa::shownText(std::move(given), omsa::kMaxShownTextBytes, "TCShowLabel");
    // The line height is the font's own: any text laid out in it gives it.
    oskit::LaidOutText laid;
    const double lineHeight = oskit::Label::layOut("无", font(), m_dWidth, laid) ? laid.lineHeight : 0;
    m_nMaxHeight = static_cast<long>(std::ceil(oskit::Label::boundingSize(text, font(), m_dWidth).height));
    m_dLineHeight = lineHeight;
    m_nRows = lineHeight > 0 ? static_cast<long>(static_cast<double>(m_nMaxHeight) / lineHeight) : 0;
    oskit::Label::setText(std::move(text));
    oskit::Label::setFrame({m_dX, m_dY, m_dWidth, lineHeight});
}

int TCShowLabel::linesShown() const {
    if (text().empty() || m_dLineHeight <= 0) return 0;
    // A frame a hair short of whole lines (rounding) still shows them.
    const long held = static_cast<long>(std::floor(frame().height / m_dLineHeight + 1e-6));
    return static_cast<int>(std::max(0L, std::min(m_nRows, held)));
}
