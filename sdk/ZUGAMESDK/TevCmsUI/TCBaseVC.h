#pragma once
// The base of the platform's screens (login window, cashier, web pay page): a back
// button on the left of the navigation bar ("popAction", "TC_nav_back") that pops the
// screen or, when it is the only one, dismisses its navigation controller; a title label
// made anew each time the screen appears; a title view of an image and a text; and text
// fields that close the keyboard at a line feed. A touch on the screen's own view (or on
// a scroll view it made with makeScrollView) ends editing. Main thread.
#include <memory>
#include <string>

#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/ScrollView.h"
#include "oskit/TextField.h"
#include "oskit/ViewController.h"

class TCBaseVC : public oskit::ViewController, public oskit::TextFieldDelegate {
public:
    static constexpr int kBarTitleTag = 10001;

    const char* className() const override { return "TCBaseVC"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The title label shows the title and becomes the navigation item's title view.
    void setTitle(const std::string& title);
    const std::shared_ptr<oskit::Label>& titlelable() const { return m_pTitleLabel; }

    void createLeftItem();
    // The left bar item becomes an empty view.
    void hiddenLeftBtn();
    // The back button's action: pops the screen, or dismisses its navigation controller
    // when it is the only one. Screens that close otherwise replace it.
    virtual void popAction();
    // A 120 by 30 title view (tagged kBarTitleTag): the image at the left, the text after it.
    void SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<const oskit::Image> image);
    void hiddenNavBar(bool hidden);
    // Ends the editing of the text views in this screen's view.
    void endEditing();
    // A scroll view for what the screen shows where the screen may be too short for it:
    // a touch on it, as on the screen's view, ends editing.
    static std::shared_ptr<oskit::ScrollView> makeScrollView();

    // This screen as its fields' delegate.
    std::shared_ptr<oskit::TextFieldDelegate> fieldDelegate();
    // A line feed is refused and closes the keyboard; anything else is accepted.
    bool shouldChangeCharactersInRange(oskit::TextField& field, oskit::TextRange range,
                                       const std::u16string& text) override;

protected:
    // Takes the bar's title view (tagged kBarTitleTag) away, then dismisses the
    // navigation controller (animated) when this is its only screen, else pops.
    void closeScreen(bool animatedPop);

private:
    // Builds the navigation bar again when this screen is on top.
    void refreshBar();

    std::shared_ptr<oskit::Label> m_pTitleLabel;
};
