#pragma once
// The web page overlay: a web view with a close button over the GL view, which the
// script opens at a rectangle of the screen, hides, shows again and closes. The host
// creates one and keeps it for its whole life: hidden or shown, never destroyed in
// between. Rectangles arrive in script pixels and are divided by the host's scale into
// points; the frame is set only when it changes. Main thread only.
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/Image.h"
#include "oskit/WebView.h"

class OmsaWebView {
public:
    // A hidden web view covering the host's whole resolution, with the close button at
    // its top left.
    OmsaWebView();
    // Takes the web view out of the view it was added to.
    ~OmsaWebView();
    OmsaWebView(const OmsaWebView&) = delete;
    OmsaWebView& operator=(const OmsaWebView&) = delete;

    // Opens the URL in the rectangle (script pixels; a width or height of 0 takes the
    // host's resolution) with or without the close button, and shows the web view.
    void showWebView(const std::string& url, int posx, int posy, int width, int height, bool showCloseButton);
    // Hides the web view and drops its page (the empty HTML text replaces it).
    void closeWebView();
    // The web view's frame, in points.
    void composing(int posx, int posy, int width, int height);
    void loadUrl(const std::string& url);
    // The close button's action.
    void handleCloseButton();
    // The named image file of "libbrennRuntime.bundle" in the application's resources;
    // null when it cannot be read.
    static std::shared_ptr<const oskit::Image> imagesNamedFromCustomBundle(const std::string& name);
    // A call into the page; nothing reaches it: the call is only logged.
    void callWebviewJS(const std::string& functionName, const std::string& param, const std::string& callback);

    std::shared_ptr<oskit::WebView> m_pWebView;
    std::shared_ptr<oskit::Button> m_pCloseButton;
    // The web view's current frame in points.
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    // The close button's action finds the overlay through this while it lives.
    std::shared_ptr<OmsaWebView*> m_pSelf;
};
