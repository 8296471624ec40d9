#pragma once
// One page of the publisher's server in a web view over the game. The page talks back
// by navigating to "zusdk://COMMAND?ARG1?ARG2...": it can close the view, copy text,
// report orders and WeChat payments, log the player out and store a few user settings;
// results reach the game through the view's ZUGameSDKDelegate (each also written to the
// log by its key names and to the event log as "sdk" {"source": "ZUGameSDKWebView",
// "callback", "args"}, tokens as lengths).
//
// A command is acted on only when "zusdk" is the navigation's own scheme, the page's own
// frame navigates (not a frame the page embeds), and the page on screen comes from the
// publisher's server (the settings' "publisherServer") and was not loaded from a "wxPay"
// argument; any other is logged and ignored. Where a frame the page embeds may have sent
// the page's frame there (see oskit/WebView.h), a command that only removes the view
// ("closeView", "changePwdSuccess", "iosPayOut") is still taken, with a line: the view has
// no close button of its own. The game hears "onCreatedOrderSuccess:" and
// "onPaySuccessCallback:" for an order at most once in a run; a repeated report is said in
// a line (a repeated "wxpaySuccess" still removes the view). Command
// navigations are cancelled, never loaded. Page addresses reach the log without their
// query (it carries the token).
//
// The view lives while something holds it (its superview, the facade); removing it
// ends the page. Main thread only; make it with std::make_shared, then initWithUrl.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/ActivityIndicator.h"
#include "oskit/AlertView.h"
#include "oskit/WebView.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKDelegate.h"

class ZUGameSDKWebView : public oskit::View, public oskit::WebViewNavigationDelegate {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kScheme = "zusdk://";
    // What the web view's own user agent gets once the page engine has told it.
    static constexpr const char* kUserAgentSuffix = "\\qorvaxinUA TheNewWordForUserAgent";
    static constexpr const char* kPaymentNotice = "WXPaymentNotice";

    ZUGameSDKWebView();
    ~ZUGameSDKWebView() override;
    const char* className() const override { return "ZUGameSDKWebView"; }

    // Keeps the device orientation and the address, builds the web view and loads the
    // address at once; white, screen-sized until the opener sizes it.
    void initWithUrl(const std::string& url);
    // The facade's user id, needed by "iosToZuPay".
    void setUserId(Text userId) { m_kUserId = std::move(userId); }
    // Borrowed: it must outlive the page, or be replaced by null before it goes.
    void setDelegate(ZUGameSDKDelegate* delegate) { m_pDelegate = delegate; }

    // Each removes the view from its superview.
    void removeFromWebView() { removeFromSuperview(); }
    void closeView() { removeFromSuperview(); }
    void changePwdSuccess() { removeFromSuperview(); }
    // Puts the text, percent-decoded, on the general pasteboard.
    void pasteboard(const std::string& text);

    // Navigation delegate. A "zusdk" address is never loaded; its command runs when the
    // page on screen is the publisher's (not one "wxPay" loaded), the page's own frame
    // asked for it, and, for a redirect, the publisher's server answered with it.
    void decidePolicyForNavigationAction(oskit::WebView& web, const oskit::NavigationAction& action,
                                         std::function<void(bool allow)> decisionHandler) override;
    void didStartProvisionalNavigation(oskit::WebView& web, const std::string& url) override;
    void didFinishNavigation(oskit::WebView& web, const std::string& url) override;
    // A cancelled load (WebKit's -999: here one that was stopped) logs "提交发生错误：URL"
    // and loads the address again unless another load took its place; any other failure
    // came before a reply, as a provisional one: "页面加载失败：ERROR".
    void didFailNavigation(oskit::WebView& web, const std::string& url, const std::string& error) override;

    const std::string& webUrl() const { return m_sWebUrl; }
    int orien() const { return m_nOrien; }
    int view_height() const { return m_nViewHeight; }
    const Text& userId() const { return m_kUserId; }
    const std::vector<std::string>& sepStrs() const { return m_vSepStrs; }
    const std::shared_ptr<oskit::WebView>& webView() const { return m_pWebView; }
    const std::shared_ptr<oskit::ActivityIndicator>& progress() const { return m_pProgress; }
    // The payment test's alert, once shown.
    const oskit::AlertView* payAlert() const { return m_pPayAlert.get(); }

    // The commands of an address whose scheme is "zusdk": the text after "zusdk://" split
    // at every "?" (command first); empty for any other address.
    static std::vector<std::string> commandParts(const std::string& url);
    // Whether the page address comes from the publisher's server of the settings.
    static bool isPublisherPage(const std::string& url);

private:
    void configUI();
    void webViewRequest(const std::string& url);
    void runCommand();
    // Whether the order of the report (argument 1) was reported by the same command
    // before in this run (a page loaded again by the history, say): said in a line.
    bool reportedBefore() const;
    // The argument (from 1), absent when the address has none.
    Text argument(size_t index) const;
    // A dictionary of the given keys taken from arguments 1, 2, ...; absent ones left out.
    oskit::Value argumentDictionary(std::initializer_list<const char*> keys) const;
    void send(void (ZUGameSDKDelegate::*operation)(const oskit::Value&), const char* selector,
              const oskit::Value& result);
    void postPaymentNotice(const oskit::Value& object);
    void showProgress(bool on);

    std::string m_sWebUrl;
    int m_nOrien = 0;
    int m_nViewHeight = 50;
    Text m_kUserId;
    ZUGameSDKDelegate* m_pDelegate = nullptr;
    std::vector<std::string> m_vSepStrs;
    std::shared_ptr<oskit::WebView> m_pWebView;
    std::shared_ptr<oskit::ActivityIndicator> m_pProgress;
    std::unique_ptr<oskit::AlertView> m_pPayAlert;
    // The next load to start comes from a "wxPay" argument; the load under way does;
    // the page on screen does. Such pages cannot issue commands.
    bool m_bNextFromArgument = false;
    bool m_bLoadFromArgument = false;
    bool m_bPageFromArgument = false;
};
