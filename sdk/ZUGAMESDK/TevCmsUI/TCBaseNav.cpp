// The cashier's navigation controller; see TCBaseNav.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseNav.h"

void TCBaseNav::viewDidLoad() {
    oskit::NavigationController::viewDidLoad();
    navigationBar()->setBackgroundColor({1, 1, 1, 1});
}

// Asked afresh on each call, so pushing or popping a screen can change the answer. The top
// controller is null while the stack is empty.
bool TCBaseNav::shouldAutorotate() const {
    const oskit::ViewController* top = topViewController();
    return top != nullptr ? top->shouldAutorotate() : oskit::NavigationController::shouldAutorotate();
}

// This and the two methods around it ask the same controller, so the allowed orientations and the
// preferred one agree as long as that screen's own answers do. Overriding one of them in a screen
// usually means checking the others.
unsigned TCBaseNav::supportedInterfaceOrientations() const {
    const oskit::ViewController* top = topViewController();
    return top != nullptr ? top->supportedInterfaceOrientations()
                          : oskit::NavigationController::supportedInterfaceOrientations();
}

int TCBaseNav::preferredInterfaceOrientationForPresentation() const {
    const oskit::ViewController* top = topViewController();
    return top != nullptr ? top->preferredInterfaceOrientationForPresentation()
                          : oskit::NavigationController::preferredInterfaceOrientationForPresentation();
}
