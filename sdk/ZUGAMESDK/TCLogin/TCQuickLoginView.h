#pragma once
// The quick-login page through the platform's game-box application: its one button
// ("doBtnClick") opens "vornBox://quickLogin&<game id>" when the system can open it,
// else the box's download page with the channel ("…?ag=<channel>"). Main thread.
#include <memory>

#include "oskit/View.h"

class TCQuickLoginView : public oskit::View {
public:
    static std::shared_ptr<TCQuickLoginView> ViewFromXib();
    const char* className() const override { return "TCQuickLoginView"; }
    void doBtnClick();

private:
    TCQuickLoginView() : oskit::View({0, 0, 300, 270}) {}
};
