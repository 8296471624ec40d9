/*
 * Builds and runs an on-screen assistant: a view of the whole screen that holds a draggable main
 * button and a panel of three action buttons. The constructor loads the pictures and lays out
 * both; a tap on the main button toggles the panel, and a touch that lands on neither closes it.
 * The main button's selected state mirrors the open panel, so the methods here that change one
 * change the other too. Pictures that cannot be read are collected while building and logged when
 * the assistant is shown.
 */
#include "platform/UIAssistantTouch.h"

#include <algorithm>
#include <filesystem>

#include "brenn/JCScriptRuntime.h"
#include "common/util/Log.h"
#include "oskit/Button.h"
#include "oskit/Home.h"
#include "platform/UIAssistantTouchMainButton.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"

namespace {

// The host's logical resolution as a frame at the origin; empty without a host.
oskit::Rect screenFrame() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr) return {};
    const brennRuntime::Point res = host->resolution();
    return {0, 0, res.x, res.y};
}

oskit::Size sizeOf(const std::shared_ptr<const oskit::Image>& image) { return image ? image->size() : oskit::Size{}; }

// The path of a picture in "libbrennRuntime.bundle" of the resource path.
std::string customBundlePath(const std::string& name) {
    return (std::filesystem::path(oskit::Bundle::main().resourcePath()) / "libbrennRuntime.bundle" / name).string();
}

}  // namespace

std::shared_ptr<UIAssistantTouch> UIAssistantTouch::initWithParentView(oskit::View& parent) {
    // The constructor is private, so make_shared cannot be used. The parent gets the view only
    // now, because a shared pointer to it does not exist until construction is over.
    std::shared_ptr<UIAssistantTouch> self(new UIAssistantTouch(parent));
    parent.addSubview(self);
    return self;
}

UIAssistantTouch::UIAssistantTouch(oskit::View& parent) : oskit::View(screenFrame()), m_pGLView(&parent) {
    // Rounded corners (radius 4) and clipping change nothing in a tree that is not drawn.
    m_pImageMainButtonNormal = picture("small_view.png");
    m_pImageMainButtonLeft = picture("left.png");
    m_pImageMainButtonRight = picture("right.png");

    const oskit::Size buttonSize = sizeOf(m_pImageMainButtonNormal);
    m_pMainButton = std::make_shared<UIAssistantTouchMainButton>(
        oskit::Rect{0, 0, buttonSize.width, buttonSize.height}, this);
    // A centre at half the width puts the button flush with the left edge: 60 points wide, it
    // covers x from 0 to 60. The centre must be set before updateMainButtonImage, which picks the
    // selected picture from it.
    m_pMainButton->setCenter({buttonSize.width / 2, 100});
    updateMainButtonImage();
    m_pMainButton->addTouchUpInsideAction([this](oskit::Button&) { buttonClick(); });
    addSubview(m_pMainButton);

    m_pPanelView = std::make_shared<oskit::ImageView>(picture("background.png"));
    m_pPanelView->setHidden(true);
    m_pPanelView->setUserInteractionEnabled(true);
    addSubview(m_pPanelView);

    // Three buttons the size of "back.png", evenly spread over the panel: a margin of a
    // tenth of its width on either side, the rest cut into three equal cells, each
    // button centred in its cell.
    const oskit::Size size = sizeOf(picture("back.png"));
    // For a panel 300 wide the margin is 30 and a cell is 80, so the centres fall at 70, 150 and
    // 230.
    const oskit::Rect panel = m_pPanelView->bounds();
    const double margin = panel.width / 10;
    const double cell = (panel.width - 2 * margin) / 3;
    struct Entry {
        const char* image;
        void (UIAssistantTouch::*action)();
    };
    const Entry entries[] = {{"back.png", &UIAssistantTouch::buttonClickBack},
                             {"plush.png", &UIAssistantTouch::buttonClickRefresh},
                             {"cancel.png", &UIAssistantTouch::buttonClickDesktop}};
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<oskit::Button>(oskit::Rect{0, 0, size.width, size.height});
        button->setBackgroundImage(picture(entries[i].image), oskit::ControlState::Normal);
        button->setCenter({margin + cell * (i + 0.5), panel.height / 2});
        // The action is copied into the lambda because the entries table ends with the
        // constructor, while the buttons live on.
        button->addTouchUpInsideAction([this, action = entries[i].action](oskit::Button&) { (this->*action)(); });
        m_pPanelView->addSubview(button);
    }
}

UIAssistantTouch::~UIAssistantTouch() {
    // The button may be held a moment longer (by a touch on it): it no longer reaches us.
    if (m_pMainButton) m_pMainButton->m_pTouchView = nullptr;
}

// Only the assistant's own frame changes here; the button keeps its centre until resetPosition or
// a drag moves it.
void UIAssistantTouch::onSetScreenOrientation() { setFrame(screenFrame()); }

void UIAssistantTouch::setHidden(bool hidden) {
    oskit::View::setHidden(hidden);
    if (hidden) return;
    for (const std::string& path : m_vMissing)
        LOGE("UIAssistantTouch: the assistant button's picture %s is missing", path.c_str());
    // Emptied once logged, so that later showings do not repeat the lines.
    m_vMissing.clear();
}

void UIAssistantTouch::resetPosition() {
    m_pMainButton->setCenter({m_pMainButton->bounds().width / 2, 100});
    updateMainButtonImage();
    m_pMainButton->setSelected(false);
    m_pPanelView->setHidden(true);
}

void UIAssistantTouch::showButtonPanel(bool show) {
    updateMainButtonImage();
    m_pPanelView->setHidden(!show);
    m_pMainButton->setSelected(show);
}

void UIAssistantTouch::buttonClick() {
    // The panel sits at the button's height, beside it on the side with more room.
    const oskit::Point centre = m_pMainButton->center();
    const double buttonWidth = m_pMainButton->bounds().width;
    // Half of each width plus a gap of 2% of the button's: with a button of 60 and a panel of 300
    // it is 30 + 150 + 1.2 = 181.2. A button centred at 30 then puts the panel's centre at 211.2
    // and its left edge at 61.2, just past the button's edge at 60.
    const double distance = buttonWidth / 2 + m_pPanelView->bounds().width / 2 + 0.02 * buttonWidth;
    const bool onTheLeft = centre.x < bounds().width / 2;
    m_pPanelView->setCenter({onTheLeft ? centre.x + distance : centre.x - distance, centre.y});
    updateMainButtonImage();
    // The selected state is flipped first and the panel then follows it, so one tap opens and the
    // next closes.
    m_pMainButton->setSelected(!m_pMainButton->isSelected());
    m_pPanelView->setHidden(!m_pMainButton->isSelected());
}

// Without a script runtime the tap does nothing; the same holds for the reload button.
void UIAssistantTouch::buttonClickBack() {
    if (omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime()) runtime->jsUrlback();
}

void UIAssistantTouch::buttonClickRefresh() {
    if (omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime()) runtime->jsReloadUrl();
}

void UIAssistantTouch::buttonClickDesktop() {
    // The member keeps the alert alive after this method returns; another tap replaces it with a
    // new one.
    m_pVersionAlert = std::make_unique<oskit::AlertView>("版本号", brennConfig::GetInstance()->m_sAppVersion, this, "OK");
    m_pVersionAlert->show();
}

void UIAssistantTouch::updateMainButtonImage() {
    m_pMainButton->setBackgroundImage(m_pImageMainButtonNormal, oskit::ControlState::Normal);
    // In a view 480 wide, a centre at 239 takes the left picture and one at 240, the exact middle,
    // the right one. Any move across the middle needs this method called again.
    const bool left = m_pMainButton->center().x < bounds().width / 2;
    m_pMainButton->setBackgroundImage(left ? m_pImageMainButtonLeft : m_pImageMainButtonRight,
                                      oskit::ControlState::Selected);
}

std::shared_ptr<const oskit::Image> UIAssistantTouch::imagesNamedFromCustomBundle(const std::string& name) {
    return oskit::Image::withContentsOfFile(customBundlePath(name));
}

std::shared_ptr<const oskit::Image> UIAssistantTouch::picture(const std::string& name) {
    std::shared_ptr<const oskit::Image> image = imagesNamedFromCustomBundle(name);
    if (!image) {
        const std::string path = customBundlePath(name);
        // A path is listed once, however often its picture is asked for.
        // imagesNamedFromCustomBundle alone lists nothing.
        if (std::find(m_vMissing.begin(), m_vMissing.end(), path) == m_vMissing.end()) m_vMissing.push_back(path);
    }
    return image;
}

// The hit test has a side effect: merely asking about a point on the empty area closes the panel,
// before any touch is delivered.
oskit::View* UIAssistantTouch::hitTest(oskit::Point p) {
    oskit::View* hit = oskit::View::hitTest(p);
    if (hit != this) return hit;
    showButtonPanel(false);
    return nullptr;
}
