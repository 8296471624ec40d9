#pragma once
// The floating assistant button: a small draggable button over the game's GL view.
// Tapping it opens a panel beside it with three buttons: back (the script's history
// back), reload (the script reloads itself) and version (an alert with the application
// version). Dragging moves it; released, it snaps to the nearer side edge. The assistant
// itself is a transparent view over the whole logical screen that holds the button and
// the panel; touches on its empty area close the panel and go on to the game.
// Pictures come from "libbrennRuntime.bundle" in the application's resources; the
// button and the panel take the sizes of their pictures, so that without them the button
// has no size: the first time the assistant shows, each picture missing is said in a log
// line with the path looked for. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "oskit/AlertView.h"
#include "oskit/Image.h"
#include "oskit/ImageView.h"
#include "oskit/View.h"

class UIAssistantTouchMainButton;

class UIAssistantTouch : public oskit::View, public oskit::AlertViewDelegate {
public:
    // Builds the assistant over the host's logical resolution (0 by 0 without a host),
    // with its button at (half its width, 100) and its panel closed, and adds it to the
    // parent, which holds it; the parent is borrowed and outlives it.
    static std::shared_ptr<UIAssistantTouch> initWithParentView(oskit::View& parent);
    ~UIAssistantTouch() override;

    // The frame becomes (0, 0) with the host's resolution; after orientation changes.
    void onSetScreenOrientation();
    // Shown (false) the first time, a log line names each picture missing:
    // "UIAssistantTouch: the assistant button's picture PATH is missing".
    void setHidden(bool hidden) override;
    // The button goes back to (half its width, 100), deselected, and the panel closes.
    void resetPosition();
    // Opens (true) or closes (false) the panel; the button is selected exactly while it
    // is open.
    void showButtonPanel(bool show);
    // The button was tapped: the panel opens beside it, or closes.
    void buttonClick();
    // The panel's buttons: the script goes back in its history, reloads itself, and an
    // alert titled "版本号" shows the application version.
    void buttonClickBack();
    void buttonClickRefresh();
    void buttonClickDesktop();
    // The button's normal picture is "small_view.png"; its selected picture "left.png"
    // while its centre is in the left half of the assistant, else "right.png".
    void updateMainButtonImage();
    // The picture of that file name in "libbrennRuntime.bundle" of the resource path; null
    // when it cannot be read.
    static std::shared_ptr<const oskit::Image> imagesNamedFromCustomBundle(const std::string& name);

    // A touch on the assistant's empty area closes the panel and answers no view, so
    // that the touch goes on to the view below (the game); the button, the panel and
    // the panel's buttons answer as usual.
    oskit::View* hitTest(oskit::Point p) override;

    // The version alert, once shown.
    oskit::AlertView* versionAlert() const { return m_pVersionAlert.get(); }

    oskit::View* m_pGLView = nullptr;  // the parent
    std::shared_ptr<oskit::ImageView> m_pPanelView;
    std::shared_ptr<UIAssistantTouchMainButton> m_pMainButton;
    std::shared_ptr<const oskit::Image> m_pImageMainButtonNormal;
    std::shared_ptr<const oskit::Image> m_pImageMainButtonLeft;
    std::shared_ptr<const oskit::Image> m_pImageMainButtonRight;

private:
    explicit UIAssistantTouch(oskit::View& parent);

    // A picture of the bundle by name, its path kept in m_vMissing when it cannot be read.
    std::shared_ptr<const oskit::Image> picture(const std::string& name);

    std::unique_ptr<oskit::AlertView> m_pVersionAlert;
    std::vector<std::string> m_vMissing;  // the paths of the pictures not read, until said
};
