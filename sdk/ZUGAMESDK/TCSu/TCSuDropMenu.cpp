// The drop-down filter; see TCSuDropMenu.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuDropMenu.h"

#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {
// Puts up a title button and, on a tap, a list of options built from the data source. m_pList is
// the whole open state: set while the list is on screen, null otherwise. toggle builds the list or
// closes it, and an option's tap goes to select, which closes it, changes the title and tells the
// source. The list is a subview of an ancestor and not of this control, so hiding or destroying
// the control has to remove it explicitly.
constexpr oskit::Color kText{0.25, 0.25, 0.25, 1};
constexpr oskit::Color kSeparator{240 / 255.0, 240 / 255.0, 240 / 255.0, 1};
}  // namespace

std::shared_ptr<TCSuDropMenu> TCSuDropMenu::create(const oskit::Rect& frame) {
    // The constructor is private, which rules out make_shared. The shared owner must exist before
    // the weak pointer below can be taken from it.
    std::shared_ptr<TCSuDropMenu> menu(new TCSuDropMenu(frame));
    menu->setBackgroundColor({0, 0, 0, 0});
    menu->m_pTitleBtn = std::make_shared<oskit::Button>(menu->bounds());
    menu->m_pTitleBtn->setAccessibilityIdentifier("menu");
    menu->m_pTitleBtn->setTitle("后台代充", oskit::ControlState::Normal);
    menu->m_pTitleBtn->setTitleFont({12, true}, oskit::ControlState::Normal);
    menu->m_pTitleBtn->setTitleColor(kText, oskit::ControlState::Normal);
    menu->m_pTitleBtn->setTitleEdgeInsets({0, 15, 0, 0});
    // The menu owns the button, so a strong pointer in the button's action would keep both alive
    // for ever.
    std::weak_ptr<TCSuDropMenu> weak = menu;
    menu->m_pTitleBtn->addTouchUpInsideAction(
        omsa::whileAlive(weak, [self = menu.get()](oskit::Button&) { self->toggle(); }));
    menu->addSubview(menu->m_pTitleBtn);
    menu->m_pArrow = std::make_shared<oskit::ImageView>(UIImageTCColor::sdkImageNamed("tc_tab_autoArrow.png"));
    // In a 100 by 30 control the arrow sits at x 80, y 7.5, which leaves 5 points to its right.
    menu->m_pArrow->setFrame({frame.width - 20, (frame.height - 15) / 2, 15, 15});
    // The arrow lies over the title button; without this it could take the taps meant for the
    // button.
    menu->m_pArrow->setUserInteractionEnabled(false);
    menu->addSubview(menu->m_pArrow);
    return menu;
}

TCSuDropMenu::~TCSuDropMenu() {
    // The host view also owns the list, so letting go of m_pList alone would leave it on the
    // screen.
    if (m_pList) m_pList->removeFromSuperview();
}

void TCSuDropMenu::setTitle(const std::string& title) { m_pTitleBtn->setTitle(title, oskit::ControlState::Normal); }

void TCSuDropMenu::setHidden(bool hidden) {
    if (hidden) close();
    oskit::View::setHidden(hidden);
}

void TCSuDropMenu::toggle() {
    if (isOpen()) {
        close();
        return;
    }
    std::shared_ptr<TCSuDropMenuDataSource> source = m_pSource.lock();
    if (!source) return;
    // The list goes on the screen's view (else the root), so that nothing of the screen
    // lies over it and it leaves with the screen.
    oskit::View* host = superview();
    while (host != nullptr && host->viewController() == nullptr && host->superview() != nullptr) host = host->superview();
    // The control is in no view yet, so there is nowhere to put the list.
    if (host == nullptr) return;
    // The control's bottom left corner in the host's coordinates, found by way of the root since
    // any number of views may lie between. A control 30 high at (200, 10) in a bar at (0, 64) of
    // the host gives (200, 104).
    const oskit::Point origin = host->convertFromRoot(convertToRoot({0, frame().height}));
    // The height is 0 until the rows have been added up in y.
    m_pList = std::make_shared<oskit::View>(oskit::Rect{origin.x, origin.y, frame().width, 0});
    m_pList->setAccessibilityIdentifier("menuList");
    m_pList->setBackgroundColor({1, 1, 1, 1});
    std::weak_ptr<TCSuDropMenu> weak = std::static_pointer_cast<TCSuDropMenu>(shared_from_this());
    double y = 0;
    const size_t rows = source->numberOfRowsInMenu(*this);
    for (size_t row = 0; row < rows; ++row) {
        const double height = source->heightForRowInMenu(*this, row);
        auto option = std::make_shared<oskit::Button>(oskit::Rect{0, y, frame().width, height});
        option->setTitle(source->titleForRowInMenu(*this, row), oskit::ControlState::Normal);
        option->setTitleFont({12, false}, oskit::ControlState::Normal);
        option->setTitleColor(kText, oskit::ControlState::Normal);
        option->setBackgroundColor({1, 1, 1, 1});
        option->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this, row](oskit::Button&) { self->select(row); }));
        m_pList->addSubview(option);
        y += height;
        // The line covers the last half point of its option and is added after it, so it is drawn
        // on top. The last option gets none.
        if (row + 1 < rows) {
            auto line = std::make_shared<oskit::View>(oskit::Rect{0, y - 0.5, frame().width, 0.5});
            line->setBackgroundColor(kSeparator);
            line->setUserInteractionEnabled(false);
            m_pList->addSubview(line);
        }
    }
    // Three rows of 30 give a list 90 high.
    m_pList->setFrame({origin.x, origin.y, frame().width, y});
    host->addSubview(m_pList);
}

void TCSuDropMenu::close() {
    if (!m_pList) return;
    // Moving the pointer out first makes isOpen() false before the view is removed, while the
    // local one keeps the view alive until that is done.
    std::shared_ptr<oskit::View> list = std::move(m_pList);
    list->removeFromSuperview();
}

void TCSuDropMenu::select(size_t row) {
    close();
    std::shared_ptr<TCSuDropMenuDataSource> source = m_pSource.lock();
    // The source is asked again because it may have gone, or have fewer rows, since the list was
    // opened.
    if (!source || row >= source->numberOfRowsInMenu(*this)) return;
    // The title changes before the source is told, so the source sees the new title and can still
    // replace it.
    setTitle(source->titleForRowInMenu(*this, row));
    source->didSelectRowInMenu(*this, row);
}
