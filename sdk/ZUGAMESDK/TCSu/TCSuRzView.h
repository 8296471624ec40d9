#pragma once
// The user centre's real-name form: the login's real-name form (its fields, checks,
// messages, request and what a verification stores) without the details and gift
// buttons, its close button never bordered. setLoginData keeps the data and always hides
// the close button. A verification runs rzBlock once and the form leaves (with its cover
// when isShowCover). Main thread.
#include <memory>

#include "sdk/ZUGAMESDK/TCLogin/TCLoginRzView.h"

class TCSuRzView : public TCLoginRzView {
public:
    static std::shared_ptr<TCSuRzView> ViewFromXib();
    const char* className() const override { return "TCSuRzView"; }

    void setLoginData(const std::shared_ptr<LoginResult>& data) override;

private:
    TCSuRzView() : TCLoginRzView(false) {}
};
