// The web view over the web engine: pages from a loopback server loaded, drawn, run and
// clicked; every navigation decided and recorded; loads replaced, stopped, bounded; a web
// process that dies.
#include "oskit/WebView.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "oskit/Home.h"
#include "oskit/TouchDispatcher.h"
#include "oskit/ViewPainter.h"
#include "oskit/web/ProcessReaper.h"
#include "servers/LoopbackServer.h"
#include "support/ChildProcess.h"
#include "support/GiveUp.h"
#include "support/MainThread.h"
#include "support/NavigationLog.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::WebView;
using Navigation = oskit::WebView::Navigation;

// A page with a coloured box, a text, a form and a button whose script navigates to a
// command URL; a link to a second page.
const char* kFormPage = R"(<!doctype html>
<html><body style="margin:0;background:#fff;font:16px sans-serif">
<div id="box" style="position:absolute;left:10px;top:10px;width:60px;height:40px;background:#1e90ff"></div>
<p style="position:absolute;left:10px;top:60px;margin:0">Hello page</p>
<form action="/search" method="get" style="position:absolute;left:10px;top:100px;margin:0">
<input id="q" name="q" style="width:120px;height:24px;border:0;padding:0;margin:0">
</form>
<button id="close" style="position:absolute;left:10px;top:140px;width:80px;height:30px;border:0;background:#2e8b57"
 onclick="location.href = 'zusdk://closeView'">Close</button>
<a id="next" href="/next" style="position:absolute;left:200px;top:140px;display:block;width:80px;height:30px;background:#ff8c00">next</a>
<script>document.title = 'form ' + (1 + 2);</script>
</body></html>)";

// Pages sent in chunks without a length: route, content type, text.
struct ChunkedPage {
    const char* route;
    const char* type;
    std::string body;
};
const ChunkedPage kChunkedPages[] = {
    {"/latin1", "text/html; charset=iso-8859-1", "<p>caf\xE9</p><script>document.title = 'ran';</script>"},
    {"/meta", "text/html", "<meta charset=\"utf-8\"><p>caf\xC3\xA9</p><script>document.title = 'ran';</script>"},
};

// Asks, and records, what the view tells a navigation delegate; refuses URLs with
// "blocked" in them and every command URL.
class Policy : public oskit::WebViewNavigationDelegate {
public:
    void decidePolicyForNavigationAction(WebView&, const oskit::NavigationAction& action,
                                         std::function<void(bool)> decide) override {
        const char* type = action.type == oskit::NavigationType::LinkActivated ? "link"
                           : action.type == oskit::NavigationType::FormSubmitted ? "form"
                           : action.type == oskit::NavigationType::BackForward ? "back"
                                                                               : "other";
        note(std::string("ask ") + type + " " + path(action.url));
        decide(action.url.find("blocked") == std::string::npos && action.url.rfind("zusdk:", 0) != 0);
    }
    void didStartProvisionalNavigation(WebView&, const std::string& url) override { note("start " + path(url)); }
    void didFinishNavigation(WebView&, const std::string& url) override { note("finish " + path(url)); }
    void didFailNavigation(WebView&, const std::string& url, const std::string&) override { note("fail " + path(url)); }
    void webContentProcessDidTerminate(WebView&) override { note("ended"); }

    static std::string path(const std::string& url) {
        const size_t host = url.find("//");
        if (url.rfind("http", 0) != 0 || host == std::string::npos || url.find('/', host + 2) == std::string::npos) {
            return url;
        }
        return url.substr(url.find('/', host + 2));
    }
    // Any thread: waits (bounded) until a call was noted times times; the calls so far.
    std::vector<std::string> waitFor(const std::string& call, long times = 1) {
        std::unique_lock<std::mutex> lock(m_kLock);
        EXPECT_TRUE(m_kCond.wait_for(lock, omsa_test::kGiveUp,
                                     [&] { return std::count(m_vCalls.begin(), m_vCalls.end(), call) >= times; }))
            << "no " << call;
        return m_vCalls;
    }
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vCalls;
    }

private:
    void note(std::string call) {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vCalls.push_back(std::move(call));
        }
        m_kCond.notify_all();
    }
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::vector<std::string> m_vCalls;
};

// The application home of the suite: the engine, started by its first test, keeps its
// data there.
const omsa_test::TempDir& suiteHome() {
    static omsa_test::TempDir home;
    return home;
}

class WebViewTest : public testing::Test {
protected:
    void SetUp() override {
        oskit::setHomeDirectory(suiteHome().path());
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
        m_server.http().Get("/form", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kFormPage, "text/html");
        });
        m_server.http().Get("/next", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>next</p>", "text/html");
        });
        m_server.http().Get("/search", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                m_sSearched = req.get_param_value("q");
            }
            res.set_content("<p>found</p>", "text/html");
        });
        // Says it is larger than a page may be, and sends little of it.
        m_server.http().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(40 * 1024 * 1024, "text/html",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write("<p>", 3);
                                         return false;
                                     });
        });
        // Forty rows of links, each 50 points high: far longer than the view.
        m_server.http().Get("/long", [](const httplib::Request&, httplib::Response& res) {
            std::string rows;
            for (int i = 0; i < 40; ++i) {
                rows += "<a href=\"/row?n=" + std::to_string(i) + "\" style=\"display:block;height:50px\">row " +
                        std::to_string(i) + "</a>";
            }
            res.set_content("<!doctype html><body style=\"margin:0;font:16px sans-serif\">" + rows + "</body>",
                            "text/html");
        });
        // A script that never returns, in the page's parsing.
        m_server.http().Get("/spin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>spin</p><script>while (true) {}</script>", "text/html");
        });
        m_server.http().Get("/row", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>row</p>", "text/html");
        });
        // A box that scrolls 200 points, on a page that scrolls too.
        m_server.http().Get("/box", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!doctype html><body style=\"margin:0\"><div id=\"box\" style=\"height:100px;overflow:auto\">"
                "<div style=\"height:300px\"></div></div><div style=\"height:1000px\"></div></body>",
                "text/html");
        });
        // Pages sent in chunks, their length never said: a Latin-1 one (as its reply says),
        // one whose meta element names UTF-8, and one that never ends (a piece of 1 MiB
        // after another, until the reader goes).
        for (const auto& [route, type, body] : kChunkedPages) {
            m_server.http().Get(route, [type = type, body = body](const httplib::Request&, httplib::Response& res) {
                res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink& sink) {
                    if (offset < body.size())
                        return sink.write(body.data() + offset, std::min<size_t>(16, body.size() - offset));
                    sink.done();
                    return true;
                });
            });
        }
        m_server.http().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            auto piece = std::make_shared<std::string>("<p>" + std::string((1u << 20) - 8, 'x') + "</p>\n");
            res.set_chunked_content_provider("text/html", [piece](size_t, httplib::DataSink& sink) {
                return sink.write(piece->data(), piece->size());  // false once the reader has gone
            });
        });
        omsa_test::addStallingRoute(m_server, "/stall", 100, 10);
        ASSERT_TRUE(m_server.start());
        m_main.run([this] {
            m_root = std::make_shared<oskit::View>(oskit::Rect{0, 0, 320, 200});
            m_view = std::make_shared<WebView>(oskit::Rect{0, 0, 320, 200});
            m_view->setNavigationDelegate(m_policy);
            m_log.attach(*m_view);
            m_root->addSubview(m_view);
        });
    }
    void TearDown() override {
        m_main.run([this] {
            m_view.reset();
            m_root.reset();
        });
    }

    // The view's page: its URL and its text.
    std::pair<std::string, std::string> page() {
        return m_main.run([this] { return std::make_pair(m_view->URL(), m_view->html()); });
    }

    // The script's answer in the page.
    std::string eval(const std::string& script) {
        auto answer = std::make_shared<std::promise<std::string>>();
        std::future<std::string> result = answer->get_future();
        m_main.run([&] {
            m_view->evaluateJavaScript(script, [answer](const std::string& value, const std::string& error) {
                answer->set_value(error.empty() ? value : "error: " + error);
            });
        });
        EXPECT_EQ(result.wait_for(omsa_test::kGiveUp), std::future_status::ready) << script;
        return result.get();
    }

    // The view painted over a grey screen, at the first frame of the page's that shows
    // what ready looks for.
    std::vector<uint8_t> snapshot(int width, int height,
                                  const std::function<bool(const std::vector<uint8_t>&)>& ready) {
        std::vector<uint8_t> rgba;
        const bool shown = omsa_test::waitForPixels(m_main, *m_view, [&](const oskit::Image&) {
            rgba.assign(static_cast<size_t>(width) * height * 4, 128);
            oskit::ViewPainter painter;
            painter.paint({m_root.get()}, nullptr, rgba.data(), width, height, 1.0);
            return ready(rgba);
        });
        EXPECT_TRUE(shown) << "the page was not drawn as expected";
        return rgba;
    }

    static std::array<int, 3> pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    omsa_test::LoopbackServer m_server;
    omsa_test::RefusedPort m_refused;
    omsa_test::MainThread m_main;
    omsa_test::NavigationLog m_log;
    std::shared_ptr<Policy> m_policy = std::make_shared<Policy>();
    std::shared_ptr<oskit::View> m_root;  // the screen, the web view on it
    std::shared_ptr<WebView> m_view;
    std::mutex m_kLock;
    std::string m_sSearched;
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
        {"file:///etc/hostname", "", 0, ""},  // only http and https are loaded
        {"data:text/html,<p>x</p>", "", 0, ""},
        {m_server.url("/huge"), "", 0, ""},  // larger than a page may be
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
            EXPECT_NE(nav.code, 0) << c.url;
            EXPECT_EQ(page(), before) << c.url;
        } else {
            EXPECT_EQ(nav.error, "") << c.url;
            EXPECT_EQ(nav.url, c.finalURL);
            EXPECT_EQ(page(), std::make_pair(c.finalURL, c.html));
        }
        before = page();
    }
    EXPECT_EQ(m_main.run([this] { return m_view->navigations().size(); }), std::size(cases));
    EXPECT_EQ(m_log.waitFor(ended)[5].code, -1002);
    EXPECT_EQ(m_log.waitFor(ended)[6].code, -1103);
    // The redirect was asked about as the load was.
    const auto calls = m_policy->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ask other /moved"), calls.end());
}

TEST_F(WebViewTest, ANewLoadReplacesOneInFlightAndALoadIsBounded) {
    // An HTML text replaces a load that hangs: the load ends as cancelled, the text is
    // the page.
    m_main.run([this] {
        m_view->loadRequest(m_server.url("/stall"));
        EXPECT_TRUE(m_view->isLoading());
    });
    m_policy->waitFor("start /stall");
    m_main.run([this] { m_view->loadHTMLString("<p>text</p>", ""); });
    auto ended = m_log.waitFor(2);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].url, m_server.url("/stall"));
    EXPECT_EQ(ended[0].error, "cancelled");
    EXPECT_EQ(ended[0].code, -999);
    EXPECT_EQ(ended[1].url, "about:blank");
    EXPECT_EQ(ended[1].error, "");
    EXPECT_EQ(page(), std::make_pair(std::string("about:blank"), std::string("<p>text</p>")));

    // Stopped: cancelled too.
    m_main.run([this] { m_view->loadRequest(m_server.url("/stall")); });
    m_policy->waitFor("start /stall", 2);
    m_main.run([this] { m_view->stopLoading(); });
    ended = m_log.waitFor(3);
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[2].code, -999);

    // A page that never finishes loading ends when its time is up.
    m_main.run([this] { m_view->loadRequest(oskit::URLRequest{m_server.url("/stall"), {}, 0.5, {}}); });
    ended = m_log.waitFor(4);
    ASSERT_EQ(ended.size(), 4u);
    EXPECT_EQ(ended[3].code, -1001);
    EXPECT_EQ(ended[3].error, "the page took too long to load");
    EXPECT_FALSE(m_main.run([this] { return m_view->isLoading(); }));

    // So does one whose script never returns, though its web process takes no stop: the
    // process is ended, and the next load works.
    m_main.run([this] { m_view->loadRequest(oskit::URLRequest{m_server.url("/spin"), {}, 0.5, {}}); });
    ended = m_log.waitFor(5);
    ASSERT_EQ(ended.size(), 5u);
    EXPECT_EQ(ended[4].code, -1001);
    EXPECT_EQ(ended[4].error, "the page took too long to load");
    m_main.run([this] { m_view->loadRequest(m_server.url("/page")); });
    ended = m_log.waitFor(6);
    ASSERT_EQ(ended.size(), 6u);
    EXPECT_EQ(ended[5].error, "");

    // A view that goes while its load hangs does not wait for the server.
    m_main.run([this] {
        m_view->loadRequest(m_server.url("/stall"));
        m_view->removeFromSuperview();
        m_view.reset();
    });
}

TEST_F(WebViewTest, ThePolicyDecidesEveryLoadAndThePagesMakeAHistory) {
    m_server.http().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("ua=" + req.get_header_value("User-Agent") + " x=" + req.get_header_value("X-Game"),
                        "text/plain");
    });
    m_main.run([&] {
        m_view->setCustomUserAgent("Game/1.0");
        m_view->loadRequest(oskit::URLRequest{m_server.url("/echo"), {{"X-Game", "7"}, {"Bad\nName", "x"}}, 5, {}});
    });
    EXPECT_EQ(m_log.waitFor(1).back().html, "ua=Game/1.0 x=7");
    m_main.run([&] { m_view->followLink(m_server.url("/blocked")); });  // refused: nothing loads
    m_policy->waitFor("ask link /blocked");
    m_main.run([&] { m_view->followLink(m_server.url("/page")); });
    m_log.waitFor(2);
    m_main.run([&] { EXPECT_TRUE(m_view->goBack()); });
    m_log.waitFor(3);
    m_main.run([&] {
        EXPECT_EQ(m_view->history().size(), 2u);
        EXPECT_FALSE(m_view->canGoBack());
        EXPECT_EQ(Policy::path(m_view->URL()), "/echo");
        EXPECT_EQ(m_view->navigations().size(), 3u);
    });
    EXPECT_EQ(m_policy->calls(), (std::vector<std::string>{"ask other /echo", "start /echo", "finish /echo",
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
    EXPECT_EQ(eval("1 + 1"), "2");  // after the first answer
    EXPECT_EQ(m_main.run([&] { return answer; }), "Game/2.0");
    EXPECT_EQ(eval("({a: [1, 'b']})"), R"({"a":[1,"b"]})");
    EXPECT_EQ(eval("throw new Error('no')").rfind("error: ", 0), 0u);
    answer = "none";
    m_main.run([&] {
        m_view->evaluateJavaScript("navigator.userAgent", [&](const std::string& r, const std::string&) { answer = r; });
        m_view->removeFromSuperview();
        m_view.reset();
    });
    m_main.run([] {});
    EXPECT_EQ(answer, "none");
}

TEST_F(WebViewTest, APageIsDrawnRunsItsScriptAndTakesTapsAndKeys) {
    m_main.run([this] { m_view->loadRequest(m_server.url("/form")); });
    m_policy->waitFor("finish /form");
    EXPECT_EQ(eval("document.title"), "form 3");  // the page's own script ran
    EXPECT_EQ(eval("document.querySelector('p').textContent"), "Hello page");

    // Drawn in the view's frame: the box's colour at its place, text in the text's line,
    // white around.
    const int width = 320, height = 200;
    const std::array<int, 3> box{0x1e, 0x90, 0xff};
    const auto boxShown = [&](const std::vector<uint8_t>& rgba) { return pixel(rgba, width, 40, 30) == box; };
    const std::vector<uint8_t> shot = snapshot(width, height, boxShown);
    EXPECT_EQ(pixel(shot, width, 40, 30), box);
    EXPECT_EQ(pixel(shot, width, 5, 5), (std::array<int, 3>{255, 255, 255}));
    int dark = 0;
    for (int y = 60; y < 80; ++y) {
        for (int x = 10; x < 100; ++x) dark += pixel(shot, width, x, y)[0] < 100;
    }
    EXPECT_GT(dark, 20) << "the text is drawn";

    // A tap on the field and typed keys fill it; Return posts the form.
    oskit::TouchDispatcher dispatcher(*m_root, nullptr);
    m_main.run([&] { dispatcher.tap({60, 112}); });
    omsa_test::waitForWebAnswers(m_main);
    EXPECT_EQ(eval("document.activeElement.id"), "q");
    m_main.run([&] { m_view->typeText("hi\bey"); });
    EXPECT_EQ(eval("document.getElementById('q').value"), "hey");
    m_main.run([&] { m_view->typeText("\n"); });
    m_policy->waitFor("finish /search?q=hey");
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        EXPECT_EQ(m_sSearched, "hey");
    }
    const auto calls = m_policy->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ask form /search?q=hey"), calls.end());

    // Back on the form, its button's script navigates to a command: the delegate hears
    // it and nothing loads.
    m_main.run([&] { EXPECT_TRUE(m_view->goBack()); });
    m_log.waitFor(3);
    EXPECT_EQ(m_main.run([this] { return Policy::path(m_view->URL()); }), "/form");
    snapshot(width, height, boxShown);
    m_main.run([&] { dispatcher.tap({50, 155}); });
    m_policy->waitFor("ask other zusdk://closeView");
    // A tapped link is a link.
    m_main.run([&] { dispatcher.tap({240, 155}); });
    m_policy->waitFor("finish /next");
    EXPECT_NE(std::find(m_policy->calls().begin(), m_policy->calls().end(), "ask link /next"),
              m_policy->calls().end());
}

// A finger dragged over a long page scrolls it with the finger, selects nothing and
// follows no link; a tap on the scrolled page clicks what is now under it. On a box that
// scrolls, the box takes the drag, the page what the box cannot.
TEST_F(WebViewTest, ADragScrollsThePageAndATapStillClicks) {
    m_main.run([this] { m_view->loadRequest(m_server.url("/long")); });
    m_policy->waitFor("finish /long");
    oskit::TouchDispatcher dispatcher(*m_root, nullptr);
    const auto drag = [&](oskit::Point from, double dy) {
        m_main.run([&] {
            auto touch = std::make_shared<oskit::Touch>(from.x, from.y);
            const oskit::TouchEvent event{{touch}};
            dispatcher.dispatch(oskit::TouchPhase::Began, {touch}, event);
            for (int i = 1; i <= 10; ++i) {
                touch->moveTo(from.x, from.y + dy * i / 10, oskit::TouchPhase::Moved);
                dispatcher.dispatch(oskit::TouchPhase::Moved, {touch}, event);
            }
            touch->moveTo(from.x, from.y + dy, oskit::TouchPhase::Ended);
            dispatcher.dispatch(oskit::TouchPhase::Ended, {touch}, event);
        });
        omsa_test::waitForWebAnswers(m_main);
    };
    drag({100, 180}, -170);
    EXPECT_EQ(eval("String(scrollY)"), "170");
    drag({100, 20}, 70);  // back down a little
    EXPECT_EQ(eval("String(scrollY)"), "100");
    EXPECT_EQ(eval("getSelection().toString()"), "");
    // Row 2 (100 to 150) is now at the top of the view.
    m_main.run([&] { dispatcher.tap({100, 25}); });
    m_policy->waitFor("finish /row?n=2");
    const auto calls = m_policy->calls();
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("ask link", 0) == 0; }), 1);

    m_main.run([this] { m_view->loadRequest(m_server.url("/box")); });
    m_policy->waitFor("finish /box");
    drag({100, 90}, -150);
    EXPECT_EQ(eval("box.scrollTop + ' ' + scrollY"), "150 0");
    drag({100, 90}, -100);
    EXPECT_EQ(eval("box.scrollTop + ' ' + scrollY"), "200 50");
}

// The process ids of this process's children that run the file named.
std::vector<pid_t> children(const std::string& name) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(" + name + ")") == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t parent;
        rest >> state >> parent;
        if (parent == getpid()) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

TEST_F(WebViewTest, AWebProcessThatCrashesIsReportedAndTheNextLoadWorks) {
    m_main.run([this] { m_view->loadRequest(m_server.url("/page")); });
    m_policy->waitFor("finish /page");
    // The name as the kernel keeps it: 15 characters.
    const std::vector<pid_t> processes = children("WebKitWebProces");
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) kill(pid, SIGKILL);
    m_policy->waitFor("ended");
    EXPECT_EQ(m_main.run([this] { return m_view->pageImage(); }), nullptr);  // blank
    // The game goes on: the next load starts a new web process.
    m_main.run([this] { m_view->loadRequest(m_server.url("/next")); });
    EXPECT_EQ(m_log.waitFor(2).back().html, "<p>next</p>");
    EXPECT_EQ(eval("document.body.textContent"), "next");
    // The engine keeps its data under the application home.
    EXPECT_TRUE(std::filesystem::is_directory(suiteHome().path() + "/Library/WebKit"));
}

// The memory a process has to itself (kB): its private pages, clean and written.
long privateKB(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long kb = 0;
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("Private_", 0) == 0) kb += std::atol(line.c_str() + line.find(':') + 1);
    }
    return kb;
}

// The engine's reaper, which outlives the program, is a program of its own and shares no
// memory with the program: the memory the program wrote before the engine started and
// writes again afterwards is copied for no other process.
TEST_F(WebViewTest, TheReaperIsAProgramOfItsOwnAndKeepsNoCopyOfTheProgramsMemory) {
    constexpr size_t kSize = 64 << 20;
    std::unique_ptr<char[]> memory(new char[kSize]);
    std::memset(memory.get(), 1, kSize);
    m_main.run([this] { m_view->loadRequest(m_server.url("/page")); });
    m_policy->waitFor("finish /page");
    const std::vector<pid_t> reapers = children(oskit::web::ProcessReaper::kReaperName);
    ASSERT_EQ(reapers.size(), 1u);
    const std::string reaper = "/proc/" + std::to_string(reapers[0]);
    const std::string program = oskit::web::ProcessReaper::program();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(std::filesystem::canonical(reaper + "/exe"), std::filesystem::canonical(program));
    const long before = privateKB(reapers[0]);
    ASSERT_GT(before, 0);
    std::memset(memory.get(), 2, kSize);
    EXPECT_EQ(memory[kSize - 1], 2);
    EXPECT_LT(privateKB(reapers[0]) - before, static_cast<long>(kSize / 1024 / 4))
        << "the reaper took a copy of what the program wrote";
}

// A port the engine will not connect to (1, as some others): where the engine would
// show its empty page and say nothing, the load fails with the engine's code for it.
TEST_F(WebViewTest, ALoadToARestrictedPortFails) {
    m_main.run([this] { m_view->loadRequest(m_server.url("/page")); });
    m_log.waitFor(1);
    m_main.run([this] { m_view->loadRequest("http://127.0.0.1:1/restricted?token=t"); });
    const Navigation nav = m_log.waitFor(2).back();
    EXPECT_EQ(nav.url, "http://127.0.0.1:1/restricted?token=t");
    EXPECT_EQ(nav.code, 103);
    EXPECT_EQ(nav.error, "not allowed to use a restricted network port");
    EXPECT_EQ(nav.html, "");
    m_policy->waitFor("fail /restricted?token=t");
    EXPECT_EQ(page().first, "about:blank");
    // The next load goes on as usual.
    m_main.run([this] { m_view->loadRequest(m_server.url("/next")); });
    EXPECT_EQ(m_log.waitFor(3).back().html, "<p>next</p>");
}

// Only http and https URLs are loaded: anything else fails at once, with its reason,
// and nothing is fetched; a page past the bound fails and the page stays as it was.
TEST_F(WebViewTest, OnlyWebPagesWithinTheBoundLoad) {
    const std::string refused[] = {"javascript:alert(document.cookie)", "file:///etc/hostname",
                                   "data:text/html,<p>x</p>", "hello"};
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

// A program that loaded a page ends with a clean leak check also when nobody gave it the
// sanitizer's options (a test program run by hand, outside make test): the web engine's
// modules take dynamic TLS blocks that the sanitizer's bounds guess misplaces, and the
// check then crashed at every such run; and the memory the web engine's libraries keep
// to the end was reported as leaked, the run ending with status 1. The program here is
// this one, running the first page test alone with ASAN_OPTIONS and LSAN_OPTIONS unset.
TEST(SanitizedExit, AProgramThatLoadedAPagePassesItsLeakCheckWithoutSanitizerOptions) {
    const omsa_test::RunResult run =
        omsa_test::runToEnd("env -u ASAN_OPTIONS -u LSAN_OPTIONS /proc/" + std::to_string(getpid()) +
                            "/exe --gtest_filter=WebViewTest.APageLoadsOverHTTPAndEveryNavigationIsRecorded");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.count("[  PASSED  ] 1 test."), 1u) << run.output;
    EXPECT_EQ(run.count("Sanitizer"), 0u) << run.output;
}

}  // namespace OMSA_UNITY_ID

namespace OMSA_UNITY_ID {

// A page that does not say its size is counted as it comes: one that streams without
// end is cut at the bound, as one that says too large a size is, and the page that was
// stays; one within the bound shows as any other: its text as sent, read in its charset,
// its script run, of its URL's origin, in the history.
TEST_F(WebViewTest, APageWithoutASizeIsCountedAsItComes) {
    m_main.run([&] { m_view->loadRequest(m_server.url("/page")); });
    size_t ended = 1;
    m_log.waitFor(ended);
    m_main.run([&] { m_view->loadRequest(m_server.url("/endless")); });
    const Navigation cut = m_log.waitFor(++ended).back();
    EXPECT_EQ(cut.code, -1103);
    EXPECT_EQ(cut.error, "the page is larger than " + std::to_string(WebView::kMaxPageBytes) + " bytes");
    EXPECT_EQ(page(), std::make_pair(m_server.url("/page"), std::string("<p>page</p>")));
    m_policy->waitFor("fail /endless");

    std::string before = m_server.url("/page");
    for (const ChunkedPage& c : kChunkedPages) {
        const std::string url = m_server.url(c.route);
        m_main.run([&] { m_view->loadRequest(url); });
        const Navigation nav = m_log.waitFor(++ended).back();
        EXPECT_EQ(nav.error, "") << c.route;
        EXPECT_EQ(nav.status, 200) << c.route;
        EXPECT_EQ(nav.html, c.body) << c.route;
        EXPECT_EQ(page(), std::make_pair(url, c.body)) << c.route;
        EXPECT_EQ(eval("document.querySelector('p').textContent"), "caf\xC3\xA9") << c.route;
        EXPECT_EQ(eval("document.title"), "ran") << c.route;
        EXPECT_EQ(eval("location.href"), url) << c.route;
        EXPECT_EQ(eval("const x = new XMLHttpRequest(); x.open('GET', '/page', false); x.send(); x.responseText"),
                  "<p>page</p>")
            << c.route;
        const auto [history, back] =
            m_main.run([this] { return std::make_pair(m_view->history(), m_view->canGoBack()); });
        ASSERT_GE(history.size(), 2u) << c.route;
        EXPECT_EQ(history.back(), url) << c.route;
        EXPECT_EQ(history[history.size() - 2], before) << c.route;
        EXPECT_TRUE(back) << c.route;
        before = url;
    }
    // Back to the first of them, and on to the page before it.
    const std::pair<std::string, std::string> previous[] = {
        {m_server.url(kChunkedPages[0].route), kChunkedPages[0].body}, {m_server.url("/page"), "<p>page</p>"}};
    for (const auto& shown : previous) {
        m_main.run([this] { m_view->goBack(); });
        const Navigation nav = m_log.waitFor(++ended).back();
        EXPECT_EQ(nav.error, "") << shown.first;
        EXPECT_EQ(page(), shown);
    }
    EXPECT_EQ(eval("document.body.textContent"), "page");
}

}  // namespace OMSA_UNITY_ID
