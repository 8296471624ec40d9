// The SDK's toast; see QDLMessage.h.
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

#include "common/util/ShownText.h"
#include "common/util/WhileAlive.h"
#include "oskit/EventLog.h"
#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

}  // namespace

double QDLMessage::getWidthWithText(const std::optional<std::string>& text, double /*height*/, double fontSize) {
    const std::string measured = text && !text->empty() ? *text : "无";
    return oskit::Label::boundingSize(measured, {fontSize > 0 ? fontSize : 13, false}, kUnlimited).width;
}

void QDLMessage::showMessage(const std::optional<std::string>& text) {
    std::shared_ptr<oskit::Window> window = QDLWindowManager::topWindow();
    showMessage(text, window.get());
}

void QDLMessage::showMessage(const std::optional<std::string>& given, oskit::View* superView) {
    // An empty box says nothing: the caller has its own text for a failure without one.
    if (!given || given->empty() || superView == nullptr) return;
    // A server's message may be megabytes: the main thread lays out only what a toast holds.
    const std::optional<std::string> text = omsa::shownText(*given, omsa::kMaxToastTextBytes, "QDLMessage");
    const oskit::Rect bounds = superView->bounds();
    const oskit::SystemFont font{kFontSize, true};

    auto label = std::make_shared<oskit::Label>();
    label->setFont(font);
    label->setTextColor({1, 1, 1, 1});
    label->setTextAlignment(oskit::TextAlignment::Center);
    label->setText(*text);
    // Wider than the view allows, the text wraps at the view's width less 40; the label
    // then takes the size its text needs (one line unless it wraps).
    const double maxWidth = bounds.width - 40;
    const bool wraps = getWidthWithText(text, 0, kFontSize) > maxWidth;
    oskit::Size size = oskit::Label::boundingSize(*text, font, wraps ? maxWidth : kUnlimited);
    if (wraps) {
        label->setNumberOfLines(0);
    } else if (!text->empty()) {
        oskit::LaidOutText laid;
        if (oskit::Label::layOut(*text, font, kUnlimited, laid)) size.height = std::ceil(laid.lineHeight);
    }
    label->setFrame({10, 10, size.width, size.height});

    auto box = std::make_shared<oskit::View>(oskit::Rect{(bounds.width - size.width - 20) / 2,
                                                         (bounds.height - size.height - 20) / 3 * 2, size.width + 20,
                                                         size.height + 20});
    box->setAccessibilityIdentifier("toast");
    box->setBackgroundColor({0, 0, 0, 1});
    box->setAlpha(1);
    box->setCornerRadius(5);
    box->setClipsToBounds(true);
    box->addSubview(label);
    superView->addSubview(box);

    const oskit::Rect frame = box->frame();
    const oskit::Point centre = box->convertToWindow({frame.width / 2, frame.height / 2});
    oskit::EventLog::shared().record(
        "toast", {{"text", *text}, {"x", centre.x}, {"y", centre.y}, {"width", frame.width}, {"height", frame.height}});

    // The box is held by its view alone: once that is gone, so is the toast.
    std::weak_ptr<oskit::View> weak = box;
    oskit::View::afterDelay(kHoldSeconds, omsa::whileAlive(weak, [shown = box.get(), weak, message = *text] {
                                // A fading toast lets touches through to what lies under it.
                                shown->setUserInteractionEnabled(false);
                                // Animations show no frames in between: the box stays fully shown until the
                                // fade's end, rather than vanishing as it begins.
                                oskit::View::animate(
                                    kFadeSeconds, [] {}, omsa::whileAlive(weak, [faded = shown, message](bool) {
                                        faded->setAlpha(0);
                                        faded->removeFromSuperview();
                                        oskit::EventLog::shared().record("toast-hide", {{"text", message}});
                                    }));
                            }));
}
