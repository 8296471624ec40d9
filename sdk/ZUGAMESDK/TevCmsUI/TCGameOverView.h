#pragma once
// The notice that today's online time is used up: a dim cover over the whole window with
// a white box holding a title and the rule. It has no way to close and takes every touch,
// so the game below cannot be played until it is started again. Shown, it writes the
// "screen" event of a screen. Main thread.
#include <memory>

#include "oskit/Label.h"
#include "oskit/View.h"

class TCGameOverView : public oskit::View {
public:
    explicit TCGameOverView(const oskit::Rect& frame);
    const char* className() const override { return "TCGameOverView"; }

    // A notice with the main screen's bounds on top of the window.
    static std::shared_ptr<TCGameOverView> showIn(oskit::View& window);

    const oskit::View& box() const { return *m_pBox; }
    const oskit::Label& title() const { return *m_pTitle; }
    const oskit::Label& message() const { return *m_pMessage; }

private:
    void initUI();
    std::shared_ptr<oskit::View> m_pBox;
    std::shared_ptr<oskit::Label> m_pTitle;
    std::shared_ptr<oskit::Label> m_pMessage;
};
