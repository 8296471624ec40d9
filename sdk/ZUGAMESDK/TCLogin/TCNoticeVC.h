#pragma once
// The announcement: a panel with the server's text in a read-only text view and a close
// button ("doCloseBtnClick") that hands the controller to noticeHiddenBlock. Main thread.
#include <functional>
#include <memory>

#include "oskit/TextView.h"
#include "oskit/ViewController.h"

class TCNoticeVC : public oskit::ViewController, public oskit::TextViewDelegate {
public:
    const char* className() const override { return "TCNoticeVC"; }
    void loadView() override;
    void viewDidLoad() override;

    void doCloseBtnClick();
    void setNoticeHiddenBlock(std::function<void(TCNoticeVC&)> block) { m_fnHidden = std::move(block); }
    // Loads the view.
    const std::shared_ptr<oskit::TextView>& textView();

    // The user cannot change the text.
    bool shouldChangeTextInRange(oskit::TextView&, oskit::TextRange, const std::u16string&) override { return false; }

private:
    std::shared_ptr<oskit::TextView> m_pTextView;
    std::function<void(TCNoticeVC&)> m_fnHidden;
};
