/*
 * Shows a short text in a box over the game's GL view, fades it in, and takes it away again after
 * its duration, a tap or a change of orientation. Those three endings meet in hideAnimation, which
 * lets only the first one through; the end of its fade removes the box. The list of shown toasts
 * holds weak references, so it does not keep a toast alive. While a toast is up, its own timer and
 * then its fade-out closure own it, and the caller may drop the returned pointer.
 */
#include "platform/OmsaToast.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "common/util/Log.h"
#include "common/util/ShownText.h"
#include "oskit/ClassRegistry.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/GlView.h"
#include "oskit/NotificationCenter.h"
#include "platform/brennRuntime.h"

namespace {
// Main thread: the toasts from show() until they leave the view.
std::vector<std::weak_ptr<OmsaToast>> g_vShown;
}  // namespace

std::shared_ptr<OmsaToast> OmsaToast::showWithText(const std::string& text) {
    std::shared_ptr<OmsaToast> toast = initWithText(text);
    // Must come before show(), which reads the duration once when it starts the timer.
    toast->setDuration(kDefaultDuration);
    toast->show();
    return toast;
}

std::shared_ptr<OmsaToast> OmsaToast::initWithText(const std::string& text) {
    std::shared_ptr<OmsaToast> toast(new OmsaToast(text));
    // The toast owns the button and so the touch action; a strong reference in that action would
    // be a cycle and the toast would never be freed. The handlers are attached here and not in the
    // constructor because a weak reference needs the shared pointer to exist first.
    std::weak_ptr<OmsaToast> weak = toast;
    toast->m_pContentView->addTouchDownAction([weak](oskit::Button&) {
        if (auto self = weak.lock()) self->toastTaped();
    });
    toast->m_nOrientationObserver = oskit::NotificationCenter::defaultCenter().addObserver(
        oskit::Device::kOrientationDidChangeNotification, [weak](const oskit::Notification&) {
            if (auto self = weak.lock()) self->deviceOrientationDidChanged();
        });
    return toast;
}

// The text goes through shownText before anything else, so the string that is measured, drawn and
// logged is the same one.
OmsaToast::OmsaToast(std::string text) : m_sText(omsa::shownText(std::move(text), kMaxTextBytes, "OmsaToast")) {
    const oskit::SystemFont font{kFontSize, true};
    // Measured with the same font the label is given below; if the two differed, the box would no
    // longer fit its text.
    const oskit::Size size = oskit::Label::boundingSize(m_sText, font, kTextWidth);
    // The padding is added once to each dimension, so centred text gets half of it on either side.
    const oskit::Rect frame{0, 0, size.width + kPadding, size.height + kPadding};
    m_pLabel = std::make_shared<oskit::Label>(frame);
    m_pLabel->setBackgroundColor({0, 0, 0, 0});
    m_pLabel->setTextAlignment(oskit::TextAlignment::Center);
    m_pLabel->setTextColor({1, 1, 1, 1});
    m_pLabel->setFont(font);
    m_pLabel->setText(m_sText);
    m_pLabel->setNumberOfLines(0);
    // The box: corner radius 5, a 1-point border of gray at half alpha, a dark gray
    // background at half alpha; it starts transparent.
    m_pContentView = std::make_shared<oskit::Button>(frame);
    m_pContentView->setCornerRadius(5);
    m_pContentView->setBorderWidth(1);
    m_pContentView->setBorderColor({0.5, 0.5, 0.5, 0.5});
    m_pContentView->setBackgroundColor({0.33, 0.33, 0.33, 0.5});
    m_pContentView->addSubview(m_pLabel);
    m_pContentView->setAlpha(0);
}

// Undoes the registration made in initWithText, using the id stored there.
OmsaToast::~OmsaToast() { oskit::NotificationCenter::defaultCenter().removeObserver(m_nOrientationObserver); }

void OmsaToast::show() {
    // No method here clears the flag, so a toast object is shown once; a repeated text needs a new
    // toast.
    if (m_bShown) return;
    m_bShown = true;
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    const brennRuntime::Point res = host != nullptr ? host->resolution() : brennRuntime::Point{};
    if (host != nullptr && host->m_pGLKView != nullptr) host->m_pGLKView->addSubview(m_pContentView);
    // Centred across, with the box's centre 80 above the bottom edge: a resolution of 750 by 1334
    // puts it at (375, 1254).
    m_pContentView->setCenter({res.x / 2, res.y - 80});
    g_vShown.push_back(weak_from_this());
    showAnimation();
    // Read back after placing the box, so the log has the position and size the view really took.
    const oskit::Point at = m_pContentView->center();
    const oskit::Rect frame = m_pContentView->frame();
    oskit::EventLog::shared().record("toast", {{"text", m_sText},
                                               {"x", at.x},
                                               {"y", at.y},
                                               {"width", frame.width},
                                               {"height", frame.height}});
    // The timer keeps the toast until its time is up, even when it went earlier.
    if (auto main = oskit::RunLoop::main()) {
        // A negative duration counts as 0, and fractions of a second are kept down to the clock's
        // own unit.
        const auto delay =
            std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(std::max(m_nDuration, 0.0)));
        main->addTimer(delay, false, [self = shared_from_this()](oskit::Timer&) { self->hideAnimation(); });
    }
}

void OmsaToast::showAnimation() {
    oskit::View::animate(kAnimationSeconds, [this] { m_pContentView->setAlpha(1); });
}

void OmsaToast::hideAnimation() {
    // A toast ended early by a tap or a rotation still gets its timer call later. The hiding flag
    // makes that call do nothing, so there is no second fade and no second "toast-hide" record.
    if (!m_bShown || m_bHiding) return;
    m_bHiding = true;
    // The fade's end keeps the toast: once its timer has fired nothing else may, and the
    // box must still leave the view.
    oskit::View::animate(
        kAnimationSeconds, [this] { m_pContentView->setAlpha(0); },
        [self = shared_from_this()](bool) { self->dismisToast(); });
}

// Runs from the fade's end closure, whose strong reference keeps this object alive throughout,
// even if it is the last one.
void OmsaToast::dismisToast() {
    m_pContentView->removeFromSuperview();
    // Also clears out entries whose toast has already been freed, so the list does not grow with
    // dead references.
    std::erase_if(g_vShown, [this](const std::weak_ptr<OmsaToast>& t) {
        auto toast = t.lock();
        return !toast || toast.get() == this;
    });
    oskit::EventLog::shared().record("toast-hide", {{"text", m_sText}});
}

void OmsaToast::toastTaped() { hideAnimation(); }

void OmsaToast::deviceOrientationDidChanged() { hideAnimation(); }

// In the order they were shown, including toasts that are still fading out. The strong references
// returned keep those toasts alive as long as the caller holds them.
std::vector<std::shared_ptr<OmsaToast>> OmsaToast::shownToasts() {
    std::vector<std::shared_ptr<OmsaToast>> toasts;
    for (const auto& weak : g_vShown) {
        if (auto toast = weak.lock()) toasts.push_back(std::move(toast));
    }
    return toasts;
}

void OmsaToast::registerClass() {
    oskit::ClassRegistry& registry = oskit::ClassRegistry::shared();
    registry.registerClass("OmsaToast");
    registry.addClassMethod("OmsaToast", "showWithText:", [](const oskit::ClassRegistry::Args& args) {
        // Anything but exactly one string argument is ignored. The returned toast can be dropped,
        // as its timer holds it.
        if (args.size() == 1 && args[0].is_string()) showWithText(args[0].get<std::string>());
    });
}
