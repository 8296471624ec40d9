#pragma once
// The progress indicator the login screens put over a view while a request is out: it
// covers the view's bounds and takes every tap there (so nothing below is pressed
// twice), with a turning spinner in a dark box at its middle. At most one per view.
// Main thread.
#include <memory>

#include "oskit/View.h"

class TCLoadingHUD : public oskit::View {
public:
    // Shows the indicator over view (the one there already, when there is one).
    static void showHUDAddedTo(oskit::View& view);
    // Removes the indicator over view, when there is one.
    static void hideHUDForView(oskit::View& view);
    // The indicator over view, or null.
    static TCLoadingHUD* HUDForView(oskit::View& view);

    const char* className() const override { return "TCLoadingHUD"; }

private:
    explicit TCLoadingHUD(const oskit::Rect& frame);
};
