#pragma once
// The login screens' look and small chores: the accent colour, a panel title, a field,
// a button, ending the editing inside a view, and a form leaving the screen (with the
// cover it sits in). Main thread.
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/Color.h"
#include "oskit/Label.h"
#include "oskit/TextField.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCLogin/TCCountDownBtn.h"

class TCFormKit {
public:
    static constexpr oskit::Color kAccent{0.96, 0.45, 0.13, 1};

    // A bold title across the top of a 300-wide panel.
    static std::shared_ptr<oskit::Label> title(const std::string& text);
    // A bordered field named by its outlet.
    static std::shared_ptr<oskit::TextField> field(const char* name, const char* placeholder, const oskit::Rect& frame);
    // A button named by its action: filled with the accent colour, or plain grey text.
    static std::shared_ptr<oskit::Button> button(const char* name, const char* title, const oskit::Rect& frame,
                                                 bool filled);
    // An SMS-code button named by its action, "获取验证码" on the accent colour.
    static std::shared_ptr<TCCountDownBtn> codeButton(const char* name, const oskit::Rect& frame);
    // The first responder resigns when it lies inside view.
    static void endEditing(oskit::View& view);
    // The form leaves its superview; with cover, that superview (the form's cover)
    // leaves its own too.
    static void removeForm(oskit::View& form, bool cover);
};
