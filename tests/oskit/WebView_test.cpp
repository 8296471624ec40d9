// The web view stand-in: pages fetched over HTTP on a worker thread and handed back on
// the main loop, every navigation recorded, a new load replacing one in flight.
#include "oskit/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <httplib.h>

#include "servers/LoopbackServer.h"
#include "support/MainThread.h"
#include "support/NavigationLog.h"

namespace OMSA_UNITY_ID {

using oskit::WebView;
using Navigation = oskit::WebView::Navigation;

class WebViewTest : public testing::Test {
protected:
    void SetUp() override {
        m_server.http().Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>page</p>", "text/html");
        });
        m_server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/html");
        });
        m_server.http().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/page");
        });
        m_server.http().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(WebView::kMaxPageBytes + 1, 'x'), "text/html");
        });
        omsa_test::addStallingRoute(m_server, "/stall", 100, 10);
        ASSERT_TRUE(m_server.start());
        m_main.run([this] {
            m_view = std::make_shared<WebView>(oskit::Rect{0, 0, 320, 200});
            m_log.attach(*m_view);
        });
    }
    void TearDown() override {
        m_main.run([this] { m_view.reset(); });
    }

    // The view's page: its URL and its text.
    std::pair<std::string, std::string> page() {
        return m_main.run([this] { return std::make_pair(m_view->URL(), m_view->html()); });
    }

    omsa_test::LoopbackServer m_server;
    omsa_test::RefusedPort m_refused;
    omsa_test::MainThread m_main;
    omsa_test::NavigationLog m_log;
    std::shared_ptr<WebView> m_view;
};

TEST_F(WebViewTest, APageLoadsOverHTTPAndEveryNavigationIsRecorded) {
    struct Case {
        std::string url;
        std::string finalURL;  // empty: the load fails and the page stays as it was
        long status;
        std::string html;
    };
    const Case cases[] = {
        {m_server.url("/page"), m_server.url("/page"), 200, "<p>page</p>"},
        {m_server.url("/missing"), m_server.url("/missing"), 404, "gone"},  // the server's page still shows
        {m_server.url("/moved"), m_server.url("/page"), 200, "<p>page</p>"},
        {m_refused.url("/page"), "", 0, ""},
        {"file:///etc/hostname", "", 0, ""},  // only http and https are fetched
    };
    size_t ended = 0;
    auto before = page();
    for (const Case& c : cases) {
        m_main.run([&] { m_view->loadRequest(c.url); });
        const Navigation nav = m_log.waitFor(++ended).back();
        EXPECT_TRUE(nav.finished) << c.url;
        EXPECT_EQ(nav.status, c.status) << c.url;
        EXPECT_EQ(nav.html, c.html) << c.url;
        if (c.finalURL.empty()) {
            EXPECT_FALSE(nav.error.empty()) << c.url;
            EXPECT_EQ(page(), before) << c.url;
        } else {
            EXPECT_EQ(nav.error, "") << c.url;
            EXPECT_EQ(nav.url, c.finalURL);
            EXPECT_EQ(page(), std::make_pair(c.finalURL, c.html));
        }
        before = page();
    }
    EXPECT_EQ(m_main.run([this] { return m_view->navigations().size(); }), std::size(cases));
}

TEST_F(WebViewTest, ANewLoadReplacesOneInFlight) {
    // An HTML text replaces a fetch that hangs: the fetch ends as cancelled, the text is
    // the page at once and nothing is loading any more.
    m_main.run([this] {
        m_view->loadRequest(m_server.url("/stall"));
        EXPECT_TRUE(m_view->isLoading());
        m_view->loadHTMLString("", "");
        EXPECT_FALSE(m_view->isLoading());
    });
    auto ended = m_log.waitFor(2);
    EXPECT_EQ(ended[0].url, m_server.url("/stall"));
    EXPECT_EQ(ended[0].error, "cancelled");
    EXPECT_EQ(ended[1].url, "about:blank");
    EXPECT_EQ(ended[1].error, "");
    EXPECT_EQ(page(), std::make_pair(std::string("about:blank"), std::string()));

    // A fetch replaced by another fetch: only the later one becomes the page.
    m_main.run([this] {
        m_view->loadRequest(m_server.url("/stall"));
        m_view->loadRequest(m_server.url("/page"));
    });
    ended = m_log.waitFor(4);
    EXPECT_EQ(ended[2].error, "cancelled");
    EXPECT_EQ(ended[3].url, m_server.url("/page"));
    EXPECT_EQ(page().second, "<p>page</p>");

    // A view that goes while its fetch hangs does not wait for the server.
    m_main.run([this] {
        m_view->loadRequest(m_server.url("/stall"));
        m_view.reset();
    });
}

// Asks, and records, what the view tells a navigation delegate; refuses URLs with
// "blocked" in them.
class Policy : public oskit::WebViewNavigationDelegate {
public:
    void decidePolicyForNavigationAction(WebView&, const oskit::NavigationAction& action,
                                         std::function<void(bool)> decide) override {
        const char* type = action.type == oskit::NavigationType::LinkActivated ? "link"
                           : action.type == oskit::NavigationType::BackForward ? "back"
                                                                                : "other";
        calls.push_back(std::string("ask ") + type + " " + path(action.url));
        decide(action.url.find("blocked") == std::string::npos);
    }
    void didStartProvisionalNavigation(WebView&, const std::string& url) override { calls.push_back("start " + path(url)); }
    void didFinishNavigation(WebView&, const std::string& url) override { calls.push_back("finish " + path(url)); }
    void didFailNavigation(WebView&, const std::string& url, const std::string&) override {
        calls.push_back("fail " + path(url));
    }
    static std::string path(const std::string& url) { return url.substr(url.find('/', url.find("//") + 2)); }
    std::vector<std::string> calls;
};

TEST_F(WebViewTest, ThePolicyDecidesEveryLoadAndThePagesMakeAHistory) {
    m_server.http().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("ua=" + req.get_header_value("User-Agent") + " x=" + req.get_header_value("X-Game"),
                        "text/plain");
    });
    auto policy = std::make_shared<Policy>();
    m_main.run([&] {
        m_view->setNavigationDelegate(policy);
        m_view->setCustomUserAgent("Game/1.0");
        m_view->loadRequest(oskit::URLRequest{m_server.url("/echo"), {{"X-Game", "7"}, {"Bad\nName", "x"}}, 5, {}});
    });
    EXPECT_EQ(m_log.waitFor(1).back().html, "ua=Game/1.0 x=7");
    m_main.run([&] {
        m_view->followLink(m_server.url("/blocked"));  // refused: nothing is fetched
        m_view->followLink(m_server.url("/page"));
    });
    m_log.waitFor(2);
    m_main.run([&] { EXPECT_TRUE(m_view->goBack()); });
    m_log.waitFor(3);
    m_main.run([&] {
        EXPECT_EQ(m_view->history().size(), 2u);
        EXPECT_FALSE(m_view->canGoBack());
        EXPECT_EQ(Policy::path(m_view->URL()), "/echo");
        EXPECT_EQ(m_view->navigations().size(), 3u);
    });
    EXPECT_EQ(policy->calls, (std::vector<std::string>{"ask other /echo", "start /echo", "finish /echo",
                                                        "ask link /blocked", "ask link /page", "start /page",
                                                        "finish /page", "ask back /echo", "start /echo",
                                                        "finish /echo"}));
}

TEST_F(WebViewTest, TheUserAgentIsAnsweredLaterAndNotToAViewThatWent) {
    std::string answer = "none";
    m_main.run([&] {
        m_view->setCustomUserAgent("Game/2.0");
        m_view->evaluateJavaScript("navigator.userAgent", [&](const std::string& result, const std::string&) {
            answer = result;
        });
        EXPECT_EQ(answer, "none") << "answered on a later turn";
    });
    m_main.run([] {});
    EXPECT_EQ(answer, "Game/2.0");
    answer = "none";
    m_main.run([&] {
        m_view->evaluateJavaScript("navigator.userAgent", [&](const std::string& r, const std::string&) { answer = r; });
        m_view.reset();
    });
    m_main.run([] {});
    EXPECT_EQ(answer, "none");
}

// Only http and https URLs are loaded: anything else fails at once, with its reason,
// and nothing is fetched; a page past the bound fails and the page stays as it was.
TEST_F(WebViewTest, OnlyWebPagesWithinTheBoundLoad) {
    const std::string refused[] = {"javascript:alert(document.cookie)", "file:///etc/hostname",
                                   "data:text/html,<p>x</p>", "zusdk://closeView", "hello"};
    size_t ended = 0;
    for (const std::string& url : refused) {
        m_main.run([&] { m_view->loadRequest(url); });
        const Navigation nav = m_log.waitFor(++ended).back();
        EXPECT_EQ(nav.error, "only http and https pages load") << url;
        EXPECT_EQ(nav.html, "") << url;
    }
    m_main.run([&] { m_view->loadRequest(m_server.url("/page")); });
    m_log.waitFor(++ended);
    m_main.run([&] { m_view->loadRequest(m_server.url("/huge")); });
    const Navigation nav = m_log.waitFor(++ended).back();
    EXPECT_EQ(nav.error, "the page is larger than " + std::to_string(WebView::kMaxPageBytes) + " bytes");
    EXPECT_EQ(page(), std::make_pair(m_server.url("/page"), std::string("<p>page</p>")));
}

}  // namespace OMSA_UNITY_ID
