// Bringing the helper button back; see QDLHelperBtnShow.h.
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtnShow.h"

namespace {

std::function<void()>& handler() {
    static std::function<void()> fn;
    return fn;
}

}  // namespace

void QDLHelperBtnShow::setHandler(std::function<void()> fn) { handler() = std::move(fn); }

void QDLHelperBtnShow::show() {
    // A copy: the button may register another while it shows.
    if (std::function<void()> fn = handler()) fn();
}
