#pragma once
// The cashier's navigation controller: black bar button titles on a white bar; it
// turns as its top controller allows. Main thread.
#include <memory>

#include "oskit/NavigationController.h"

class TCBaseNav : public oskit::NavigationController {
public:
    TCBaseNav() = default;
    explicit TCBaseNav(const std::shared_ptr<oskit::ViewController>& root) : oskit::NavigationController(root) {}

    const char* className() const override { return "TCBaseNav"; }
    void viewDidLoad() override;
    // The top controller's answers (the base class's without one).
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    int preferredInterfaceOrientationForPresentation() const override;
};
