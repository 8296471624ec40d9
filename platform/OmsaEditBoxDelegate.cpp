#include "platform/OmsaEditBoxDelegate.h"

#include <algorithm>
#include <cmath>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/OmsaWrap/JSIOSEditBox.h"
#include "common/util/Log.h"
#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/GlView.h"
#include "oskit/Keyboard.h"
#include "platform/OmsaEditBox.h"
#include "platform/UIEditBox.h"
#include "platform/brennRuntime.h"

namespace {

bool isSurrogateHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The first max units of text, one fewer when the cut would split a surrogate pair.
std::u16string cutTo(std::u16string text, size_t max) {
    if (text.size() <= max) return text;
    if (max > 0 && isSurrogateHigh(text[max - 1])) --max;
    text.resize(max);
    return text;
}

// The screen's height in points as the status bar sees it: the shorter side in a
// landscape orientation, the longer in a portrait one, else the bounds' height.
double screenHeight() {
    const oskit::Screen& screen = oskit::Screen::main();
    const double w = screen.width(), h = screen.height();
    switch (oskit::Application::shared().statusBarOrientation()) {
        case 3:
        case 4: return std::min(w, h);
        case 1:
        case 2: return std::max(w, h);
        default: return h;
    }
}

}  // namespace

bool OmsaEditBoxDelegate::shouldChangeTextInRange(oskit::TextView& view, oskit::TextRange range,
                                                  const std::u16string& replacement) {
    auto* box = dynamic_cast<UIEditBox*>(&view);
    if (box == nullptr) return true;
    if (box->getForbidEdit()) return false;
    if (replacement.empty()) return true;  // a deletion

    const long long max = box->GetMaxLength();
    if (max != -1) {
        if (!box->getMultiAble() && replacement == u"\n") {
            box->resignFirstResponder();
            return false;
        }
        const std::string& language = oskit::Keyboard::shared().primaryLanguage();
        const auto location = static_cast<long long>(range.location);
        if (language != "zh-Hans") {
            if (location >= max || language == "emoji") return false;
        } else if (range.length != 0) {
            if (location >= max) return false;
            // A Chinese input method replaces what it composed: the text becomes the part
            // before the range, the replacement and the part after it, cut to the
            // maximum, and the view takes it here instead of the change asked for.
            const std::u16string& text = box->text16();
            std::u16string changed = text.substr(0, range.location) + replacement;
            if (range.location + range.length < text.size()) changed += text.substr(range.location + range.length);
            box->setText16(cutTo(std::move(changed), static_cast<size_t>(max)));
            postToC();
            return false;
        }
    }

    if (box->getNumberOnly()) {
        const bool allowed = std::all_of(replacement.begin(), replacement.end(),
                                         [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'\n'; });
        if (!allowed) return false;
    }
    if (box->getRegular().empty() || !box->hasExpression()) return true;
    return box->IsInputValid(replacement);
}

void OmsaEditBoxDelegate::textViewDidEndEditing(oskit::TextView&) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || host->m_nGLViewOffset == 0) return;
    // Back in place at the first frame's origin, keeping the size the view has now: an
    // orientation request may have swapped it since the first frame.
    host->m_currentFrame.x = host->m_initFrame.x;
    host->m_currentFrame.y = host->m_initFrame.y;
    host->setGLViewFrame(host->m_currentFrame);
    host->m_nGLViewOffset = 0;
}

void OmsaEditBoxDelegate::textViewDidChange(oskit::TextView&) { postToC(); }

void OmsaEditBoxDelegate::keyboardWasShown(const oskit::Notification&) {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->m_bIgnoreCurEvent = true;
}

void OmsaEditBoxDelegate::keyboardWasShownEnd(const oskit::Notification& notification) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr) return;
    host->m_bIgnoreCurEvent = false;
    if (!host->m_pEditBox) return;
    const UIEditBox& view = *host->m_pEditBox->m_pEditBox;
    const double r = m_fRetinaValue;
    const double topInWindow = view.convertToWindow({0, 0}).y;
    const double h = view.frame().height;
    const double y = view.frame().y;

    const double k = oskit::Keyboard::frameEnd(notification).height;
    LOGI("keyboard height:%f", k);
    const double S = screenHeight();
    const int keyboard = static_cast<int>(k);

    if (r * S - static_cast<int>((topInWindow + h) * r) >= r * keyboard) return;  // the box stays in sight
    oskit::GlView* gl = host->m_pGLKView;
    if (gl == nullptr) return;
    const int lift = static_cast<int>(S - h - y - keyboard - kKeyboardGap);
    host->m_nGLViewOffset = lift;
    const double x = gl->convertToWindow({0, 0}).x;
    oskit::Rect frame{static_cast<double>(static_cast<int>(x)), static_cast<double>(lift), gl->frame().width,
                      gl->frame().height};
    // From the window into the coordinates of the view that holds the GL view.
    if (const oskit::View* parent = gl->superview()) {
        const oskit::Point origin = parent->convertFromWindow({frame.x, frame.y});
        frame.x = origin.x;
        frame.y = origin.y;
    }
    host->m_currentFrame = frame;
    host->setGLViewFrame(frame);
}

void OmsaEditBoxDelegate::postToC() {
    if (omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime()) omsa::JSIOSEditBox::onInput(*runtime);
}
