/*
 * Runs one web view as an overlay: built hidden, it is placed, shown and loaded by each opening
 * call, then hidden and emptied by each closing one. Opening scales the rectangle to points,
 * applies it if it differs from the last one, unhides the view and loads the page. The close
 * button ends in the same closing path as a direct call. Loads and closes go to the event log.
 */
#include "platform/OmsaWebView.h"

#include <nlohmann/json.hpp>

#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"
#include "oskit/EventLog.h"
#include "oskit/Home.h"
#include "platform/brennRuntime.h"

namespace {

// The host's logical resolution in points and its points-to-pixels scale.
struct Screen {
    int width = 0;
    int height = 0;
    float ratio = 1.0f;
};

// Without a host the defaults stand, 0 by 0 at a scale of 1, so that a division by the scale
// leaves the numbers as they are.
Screen hostScreen() {
    Screen screen;
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) {
        const brennRuntime::Point res = host->resolution();
        screen.width = static_cast<int>(res.x);
        screen.height = static_cast<int>(res.y);
        screen.ratio = host->m_fRetinaValue;
    }
    return screen;
}

}  // namespace

OmsaWebView::OmsaWebView() {
    const Screen screen = hostScreen();
    m_nWidth = screen.width;
    m_nHeight = screen.height;
    oskit::WebViewConfiguration configuration;
    configuration.javaScriptEnabled = true;
    configuration.javaScriptCanOpenWindowsAutomatically = true;
    m_pWebView = std::make_shared<oskit::WebView>(oskit::Rect{0, 0, double(m_nWidth), double(m_nHeight)}, configuration);
    m_pWebView->setAllowsBackForwardNavigationGestures(true);
    m_pWebView->setBounces(false);
    m_pWebView->setBouncesZoom(false);

    // The button is shared and may outlast the overlay, so its action holds only a weak pointer to
    // this cell: once the overlay is gone, the lock fails and a tap does nothing.
    m_pSelf = std::make_shared<OmsaWebView*>(this);
    m_pCloseButton = std::make_shared<oskit::Button>(oskit::Rect{5, 5, 32, 32});
    m_pCloseButton->setImage(imagesNamedFromCustomBundle("close.png"), oskit::ControlState::Normal);
    m_pCloseButton->addTouchUpInsideAction([self = std::weak_ptr<OmsaWebView*>(m_pSelf)](oskit::Button&) {
        if (auto overlay = self.lock()) (*overlay)->handleCloseButton();
    });
    m_pWebView->addSubview(m_pCloseButton);
    m_pWebView->setHidden(true);
}

OmsaWebView::~OmsaWebView() { m_pWebView->removeFromSuperview(); }

void OmsaWebView::showWebView(const std::string& url, int posx, int posy, int width, int height,
                              bool showCloseButton) {
    m_pCloseButton->setHidden(!showCloseButton);
    const Screen screen = hostScreen();
    // The zero test follows the division, which cuts fractions off: at a scale of 2, 640 gives
    // 320, while 1 gives 0 and so takes the full width, as 0 does.
    int w = static_cast<int>(width / screen.ratio);
    if (w == 0) w = screen.width;
    int h = static_cast<int>(height / screen.ratio);
    if (h == 0) h = screen.height;
    const int x = static_cast<int>(posx / screen.ratio);
    const int y = static_cast<int>(posy / screen.ratio);
    // composing does not touch the members, so they are set here together with the frame;
    // otherwise the next comparison would be against an old rectangle.
    if (x != m_nX || y != m_nY || w != m_nWidth || h != m_nHeight) {
        m_nX = x;
        m_nY = y;
        m_nWidth = w;
        m_nHeight = h;
        composing(x, y, w, h);
    }
    m_pWebView->setHidden(false);
    loadUrl(url);
}

void OmsaWebView::closeWebView() {
    m_pWebView->setHidden(true);
    m_pWebView->loadHTMLString("", "");
    oskit::EventLog::shared().record("webview", {{"action", "close"}});
}

void OmsaWebView::composing(int posx, int posy, int width, int height) {
    m_pWebView->setFrame({double(posx), double(posy), double(width), double(height)});
}

// Call it after the frame is set: the record reports the frame the web view has at that moment.
void OmsaWebView::loadUrl(const std::string& url) {
    // Told as it is asked for, before the first load starts the web engine. A page's
    // query may carry tokens: the event log gets the URL without it.
    const oskit::Rect frame = m_pWebView->frame();
    oskit::EventLog::shared().record("webview", {{"action", "load"},
                                                 {"url", omsa::urlForLog(url.c_str())},
                                                 {"frame", {frame.x, frame.y, frame.width, frame.height}}});
    m_pWebView->loadRequest(url);
}

void OmsaWebView::handleCloseButton() { closeWebView(); }

std::shared_ptr<const oskit::Image> OmsaWebView::imagesNamedFromCustomBundle(const std::string& name) {
    return oskit::Image::withContentsOfFile(oskit::Bundle::main().resourcePath() + "/libbrennRuntime.bundle/" + name);
}

void OmsaWebView::callWebviewJS(const std::string&, const std::string&, const std::string&) {
    LOGI("callWebviewJS is not implemented");
}
