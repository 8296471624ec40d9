// The segmented bar; see TCTab.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCTab.h"

// Draws a row of buttons with lines between them and keeps one in the selected colours. The
// selected index is not stored: each button's tag carries its index, and recolour compares the
// tags with the one chosen. A tap goes through clickedButton to recolour and then to the delegate,
// while setTabStateIndex stops at the recolouring. The items must be set before either has
// anything to colour.
TCTab::TCTab(const oskit::Rect& frame, double lineWidth, const oskit::Color& lineColor)
    : oskit::View(frame), m_dLineWidth(lineWidth), m_kLineColor(lineColor) {
    setClipsToBounds(true);
    setBorderWidth(lineWidth);
    setBorderColor(lineColor);
}

std::shared_ptr<TCTab> TCTab::create(const oskit::Rect& frame, double lineWidth, const oskit::Color& lineColor) {
    // The constructor is private, out of reach of std::make_shared. The shared owner is needed by
    // weak_from_this in setItemsWithTitle.
    return std::shared_ptr<TCTab>(new TCTab(frame, lineWidth, lineColor));
}

// Call it once for a bar: it adds items and lines without removing earlier ones. The colours are
// kept for recolour.
void TCTab::setItemsWithTitle(const std::vector<std::string>& titles, const oskit::Color& normalItemColor,
                              const oskit::Color& selectItemColor, const oskit::Color& normalTitleColor,
                              const oskit::Color& selectTitleColor, double titleTextSize, int selectItemNumber) {
    m_kNormalItemColor = normalItemColor;
    m_kSelectItemColor = selectItemColor;
    m_kNormalTitleColor = normalTitleColor;
    m_kSelectTitleColor = selectTitleColor;
    // Without titles the width below would be divided by zero.
    if (titles.empty()) return;
    const double width = frame().width / static_cast<double>(titles.size());
    const double height = frame().height;
    std::weak_ptr<oskit::View> weak = weak_from_this();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto item = std::make_shared<oskit::Button>(oskit::Rect{width * static_cast<double>(i), 0, width, height});
        item->setTitle(titles[i], oskit::ControlState::Normal);
        item->setTitleFont({titleTextSize, false}, oskit::ControlState::Normal);
        item->setTag(kItemTag + static_cast<int>(i));
        // A number outside the titles leaves no item selected.
        const bool selected = static_cast<int>(i) == selectItemNumber;
        item->setTitleColor(selected ? selectTitleColor : normalTitleColor, oskit::ControlState::Normal);
        item->setBackgroundColor(selected ? selectItemColor : normalItemColor);
        item->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button& sender) { self->clickedButton(sender); }));
        addSubview(item);
    }
    for (size_t i = 0; i + 1 < titles.size(); ++i) {
        auto line = std::make_shared<oskit::View>(
            oskit::Rect{width * static_cast<double>(i + 1) - m_dLineWidth / 2, 0, m_dLineWidth, height});
        line->setBackgroundColor(m_kLineColor);
        addSubview(line);
    }
}

void TCTab::recolour(int selectedTag) {
    for (const auto& sub : subviews()) {
        // The separators are subviews too; the cast passes over them.
        auto* item = dynamic_cast<oskit::Button*>(sub.get());
        if (item == nullptr || item->tag() < kItemTag) continue;
        const bool selected = item->tag() == selectedTag;
        item->setBackgroundColor(selected ? m_kSelectItemColor : m_kNormalItemColor);
        item->setTitleColor(selected ? m_kSelectTitleColor : m_kNormalTitleColor, oskit::ControlState::Normal);
    }
}

void TCTab::clickedButton(oskit::Button& sender) {
    // Recoloured first, so the delegate finds the bar in its new state. A tap on the item already
    // selected is reported as well.
    recolour(sender.tag());
    if (auto delegate = m_pDelegate.lock()) delegate->tabDidSelectedItemNumber(*this, sender.tag() - kItemTag);
}

void TCTab::setTabStateIndex(int index) { recolour(kItemTag + index); }
