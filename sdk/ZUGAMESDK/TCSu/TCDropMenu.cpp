// The drop-down menu; see TCDropMenu.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCDropMenu.h"

#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

const oskit::Color kDarkGrey{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
const oskit::Color kOptionGrey{240.0 / 255, 240.0 / 255, 240.0 / 255, 1};
const oskit::Color kWhite{1, 1, 1, 1};
constexpr double kSeparator = 1;

}  // namespace

// The tap action is added here and not in the constructor because the weak pointer it is guarded
// by exists only once a shared_ptr owns the menu. The menu holds the button, so an owning pointer
// in the action would keep both alive for good.
std::shared_ptr<TCDropMenu> TCDropMenu::make(const oskit::Rect& frame) {
    std::shared_ptr<TCDropMenu> menu(new TCDropMenu(frame));
    std::weak_ptr<TCDropMenu> weak = menu;
    menu->m_pTitleBtn->addTouchUpInsideAction(omsa::whileAlive(weak, [self = menu.get()](oskit::Button&) {
        if (self->isOpen()) {
            self->close();
        } else {
            self->open();
        }
    }));
    return menu;
}

// For a frame 100 wide the title runs from 15 to 85 and the arrow from 85 to 100.
TCDropMenu::TCDropMenu(const oskit::Rect& frame) : oskit::View(frame) {
    setBackgroundColor({0, 0, 0, 0});
    m_pTitleL = std::make_shared<oskit::Label>(
        oskit::Rect{kTitleInset, 0, frame.width - kTitleInset - kArrowSize, frame.height});
    m_pTitleL->setFont({12, true});
    m_pTitleL->setTextColor(kDarkGrey);
    m_pTitleL->setTextAlignment(oskit::TextAlignment::Left);
    addSubview(m_pTitleL);
    m_pArrow = std::make_shared<oskit::ImageView>(UIImageTCColor::sdkImageNamed("tc_tab_autoArrow.png"));
    m_pArrow->setFrame({frame.width - kArrowSize, (frame.height - kArrowSize) / 2, kArrowSize, kArrowSize});
    addSubview(m_pArrow);
    // The whole menu takes the tap, over its title and arrow.
    m_pTitleBtn = std::make_shared<oskit::Button>(bounds());
    m_pTitleBtn->setAccessibilityIdentifier("menu");
    addSubview(m_pTitleBtn);
}

// The open list is a subview of the root and not of the menu, so the root would go on showing it
// after the menu is gone.
TCDropMenu::~TCDropMenu() {
    if (m_pList) m_pList->removeFromSuperview();
}

void TCDropMenu::setTitle(const std::string& title) { m_pTitleL->setText(title); }

// An open list is closed first, as its rows were built from the old titles and carry their
// indices. The new titles and row height are read at the next open(); the shown title stays as it
// is.
void TCDropMenu::setOptions(std::vector<std::string> titles, double rowHeight) {
    close();
    m_vOptions = std::move(titles);
    m_dRowHeight = rowHeight;
}

void TCDropMenu::open() {
    // A second list would replace the held one in m_pList, and close() could then no longer take
    // the first off the root.
    if (m_pList || m_vOptions.empty()) return;
    oskit::View* root = this;
    while (root->superview() != nullptr) root = root->superview();
    if (root == this) return;  // on no view: nowhere to open
    const oskit::Point at = convertToRoot({0, frame().height});
    const double width = frame().width;
    m_pList = std::make_shared<oskit::View>(
        oskit::Rect{at.x, at.y, width, double(m_vOptions.size()) * m_dRowHeight});
    m_pList->setBackgroundColor(kWhite);  // shows between the options as their separators
    m_pList->setAccessibilityIdentifier("menuList");
    std::weak_ptr<oskit::View> weak = weak_from_this();
    for (size_t i = 0; i < m_vOptions.size(); ++i) {
        // Each row but the first gives up its top point to the separator: with a row height of 30
        // the options lie at 0 to 30, 31 to 60 and 61 to 90.
        const double gap = i == 0 ? 0 : kSeparator;
        auto option = std::make_shared<oskit::Button>(
            oskit::Rect{0, double(i) * m_dRowHeight + gap, width, m_dRowHeight - gap});
        option->setTitle(m_vOptions[i], oskit::ControlState::Normal);
        option->setTitleFont({12, false}, oskit::ControlState::Normal);
        option->setTitleColor(kDarkGrey, oskit::ControlState::Normal);
        option->setBackgroundColor(kOptionGrey);
        option->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this, i](oskit::Button&) { self->choose(i); }));
        m_pList->addSubview(option);
    }
    root->addSubview(m_pList);
}

void TCDropMenu::close() {
    if (!m_pList) return;
    m_pList->removeFromSuperview();
    m_pList.reset();
}

// An index out of range changes nothing. The select block is called through a copy, so a block
// that sets another one does not destroy itself while it runs.
void TCDropMenu::choose(size_t index) {
    if (index >= m_vOptions.size()) return;
    close();
    setTitle(m_vOptions[index]);
    // The block may replace the menu's owner's state; it runs last.
    if (std::function<void(size_t)> fn = m_fnSelect) fn(index);
}
