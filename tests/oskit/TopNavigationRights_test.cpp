// The rule of who may have sent a page's own frame on, fed the watcher's messages and
// answering for the top document's watcher: which frame it pins, how long the doubt
// lasts, what clears it. The page end to end is in WebViewProgram's tests.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "oskit/web/TopNavigationRights.h"

namespace OMSA_UNITY_ID {

using oskit::web::TopNavigationRights;

constexpr const char* kPublisher = "http://127.0.0.1:8000";
constexpr const char* kAdvert = "http://127.0.0.2:8000";

class Rights : public ::testing::Test {
protected:
    // What the rights asked of the top document, oldest first, and the answer to give.
    struct Asked {
        std::string script;
        std::function<void(const std::string&)> done;
    };

    void start(const std::string& doc, bool top, const std::string& origin) {
        m_kRights.take(R"({"kind":"start","doc":")" + doc + R"(","top":)" + (top ? "true" : "false") +
                       R"(,"origin":")" + origin + "\"}");
    }
    // Input reached doc, its ancestors' origins nearest first, its frame's way down.
    void input(const std::string& doc, const std::string& origin, const std::string& ancestors,
               const std::string& path) {
        m_kRights.take(R"({"kind":"input","doc":")" + doc + R"(","origin":")" + origin + R"(","ancestors":)" +
                       ancestors + R"(,"path":)" + path + "}");
    }
    void end(const std::string& doc) { m_kRights.take(R"({"kind":"end","doc":")" + doc + "\"}"); }
    void frames(const std::string& doc, unsigned count, unsigned sandboxed) {
        m_kRights.take(R"({"kind":"frames","doc":")" + doc + R"(","frames":)" + std::to_string(count) +
                       R"(,"sandboxed":)" + std::to_string(sandboxed) + "}");
    }
    // Answers the oldest question; what it asked.
    std::string answer(const std::string& result) {
        EXPECT_FALSE(m_vAsked.empty());
        if (m_vAsked.empty()) return "";
        Asked asked = std::move(m_vAsked.front());
        m_vAsked.pop_front();
        asked.done(result);
        return asked.script;
    }
    bool doubted() const { return !m_kRights.doubt().empty(); }

    std::deque<Asked> m_vAsked;
    unsigned m_nSettled = 0;
    TopNavigationRights m_kRights{[this](const std::string& script, std::function<void(const std::string&)> done) {
                                      m_vAsked.push_back({script, std::move(done)});
                                  },
                                  [this] { ++m_nSettled; }};
};

// The outermost frame of another origin on the way down to the touched document is the
// one pinned; the publisher's own frames, at any depth, are never doubted.
TEST_F(Rights, ATouchPinsTheOutermostFrameOfAnotherOrigin) {
    struct Case {
        std::string what;
        std::string origin;     // the touched document's
        std::string ancestors;  // nearest first
        std::string path;
        std::string pinned;  // the way to the frame pinned; empty: nothing is asked
    };
    const std::string pub = std::string("\"") + kPublisher + "\"";
    const std::string ad = std::string("\"") + kAdvert + "\"";
    const Case cases[] = {
        {"an advert in the page", kAdvert, ("[" + pub + "]"), "[1]", "[1]"},
        {"a frame inside an advert", "http://127.0.0.3:8000", ("[" + ad + "," + pub + "]"), "[1,0]", "[1]"},
        {"the publisher's page inside an advert", kPublisher, ("[" + ad + "," + pub + "]"), "[2,0]", "[2]"},
        {"an advert inside the publisher's frame", kAdvert, ("[" + pub + "," + pub + "]"), "[0,3]", "[0,3]"},
        {"an opaque frame", "null", ("[" + pub + "]"), "[0]", "[0]"},
        {"the publisher's frame", kPublisher, "[" + pub + "]", "[0]", ""},
        {"the publisher's frame in its frame", kPublisher, "[" + pub + "," + pub + "]", "[0,0]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("top", true, kPublisher);
        start("d", false, c.origin);
        input("d", c.origin, c.ancestors, c.path);
        if (c.pinned.empty()) {
            EXPECT_TRUE(m_vAsked.empty());
            EXPECT_FALSE(doubted());
            continue;
        }
        EXPECT_TRUE(doubted());  // till the pin has answered
        EXPECT_EQ(answer("1"), "oskitPin(\"top\", " + c.pinned + ")");
        EXPECT_TRUE(doubted());
    }
}

// The doubt lasts while the pinned frame is in the page: checked again when a document
// ends or frames change, gone once the frame has; a frame that could not be pinned
// leaves it until the top document changes; so does the top's watcher's silence.
TEST_F(Rights, TheDoubtLastsWhileThePinnedFrameIsInThePage) {
    start("top", true, kPublisher);
    start("ad", false, kAdvert);
    input("ad", kAdvert, std::string("[\"") + kPublisher + "\"]", "[0]");
    EXPECT_EQ(m_nSettled, 0u);
    answer("1");
    EXPECT_EQ(m_nSettled, 1u);
    EXPECT_NE(m_kRights.doubt().find(std::string("a frame of ") + kAdvert + " that the player touched"),
              std::string::npos)
        << m_kRights.doubt();
    // A synthetic or foreign message clears nothing: only the check's answer does.
    m_kRights.take("not json");
    m_kRights.take(R"({"kind":"end"})");
    frames("top", 1, 0);
    EXPECT_EQ(answer("1"), "oskitPinned(\"top\")");
    EXPECT_TRUE(doubted());
    end("ad");  // the frame's document ends: the frame may live on with another
    EXPECT_TRUE(doubted());
    answer("0");
    EXPECT_FALSE(doubted());

    // Pinned nowhere, or the watcher does not answer: until the next top document.
    for (const char* silence : {"-1", "", "-2", "x"}) {
        SCOPED_TRACE(silence);
        start("ad2", false, kAdvert);
        input("ad2", kAdvert, std::string("[\"") + kPublisher + "\"]", "[0]");
        answer(silence);
        EXPECT_TRUE(doubted());
        end("ad2");
        EXPECT_TRUE(doubted());
        start("top2", true, kPublisher);
        EXPECT_FALSE(doubted());
    }

    // An answer about a top document that has gone is dropped.
    start("ad3", false, kAdvert);
    input("ad3", kAdvert, std::string("[\"") + kPublisher + "\"]", "[0]");
    start("top3", true, kPublisher);
    EXPECT_FALSE(doubted());
    answer("-1");
    EXPECT_FALSE(doubted());
    // A web process that ended took every document with it.
    start("ad4", false, kAdvert);
    input("ad4", kAdvert, std::string("[\"") + kPublisher + "\"]", "[0]");
    m_kRights.clear();
    EXPECT_FALSE(doubted());
}

// A frame the page sandboxes with "allow-top-navigation" needs no touch: the doubt lasts
// while a document of the page holds one.
TEST_F(Rights, AFrameSandboxedToNavigateThePageIsDoubtedWhileItIsThere) {
    start("top", true, kPublisher);
    start("inner", false, kPublisher);
    frames("inner", 2, 1);
    EXPECT_NE(m_kRights.doubt().find("sandboxes with allow-top-navigation"), std::string::npos);
    frames("inner", 1, 0);
    EXPECT_FALSE(doubted());
    frames("inner", 2, 1);
    end("inner");
    EXPECT_FALSE(doubted());
    frames("top", 1, 1);
    start("top2", true, kPublisher);
    EXPECT_FALSE(doubted());
    EXPECT_TRUE(m_vAsked.empty());
}

// A top document whose load started while the page was in doubt, asked for by no
// document of the publisher's (by its Referer), is in doubt for its whole life, and so is
// every document it leads to; one the publisher's documents or the view asked for starts
// clean.
TEST_F(Rights, ADocumentAFrameMayHaveSentThePageToIsDoubtedForItsLife) {
    const std::string publisherPage = std::string(kPublisher) + "/pay.html";
    struct Case {
        std::string what;
        std::string referrer;
        bool own;
        bool led;
    };
    const Case cases[] = {
        {"the advert asked (its origin)", std::string(kAdvert) + "/", false, true},
        {"the advert asked (no Referer)", "", false, true},
        {"another port of the publisher's host", "http://127.0.0.1:8001/x", false, true},
        {"the publisher's page asked", publisherPage, false, false},
        {"the publisher's origin alone", std::string(kPublisher) + "/", false, false},
        {"the view asked", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("top", true, kPublisher);
        start("ad", false, kAdvert);
        input("ad", kAdvert, std::string("[\"") + kPublisher + "\"]", "[0]");
        answer("1");
        m_kRights.pageLoadStarts(c.referrer, c.own);
        end("top");
        end("ad");
        while (!m_vAsked.empty()) answer("0");  // the checks on the old documents' ends: all gone
        start("next", true, kPublisher);
        EXPECT_EQ(doubted(), c.led) << m_kRights.doubt();
        if (!c.led) continue;
        EXPECT_EQ(m_kRights.doubt(), std::string("a frame of ") + kAdvert +
                                         " that the player touched may have sent the page to this document");
        // What it leads to, even by its own origin's asking, is in doubt too; the view's own
        // load, or the end of every document, is not.
        m_kRights.pageLoadStarts(publisherPage, false);
        start("after", true, kPublisher);
        EXPECT_TRUE(doubted());
        m_kRights.pageLoadStarts("", true);
        start("own", true, kPublisher);
        EXPECT_FALSE(doubted());
    }
    // Without doubt, any asking leaves the next document clean; a sandboxed frame's doubt
    // carries over as a touched one's does.
    start("top", true, kPublisher);
    m_kRights.pageLoadStarts(std::string(kAdvert) + "/", false);
    start("next", true, kPublisher);
    EXPECT_FALSE(doubted());
    frames("next", 1, 1);
    m_kRights.pageLoadStarts("", false);
    start("led", true, kPublisher);
    EXPECT_EQ(m_kRights.doubt(),
              "a frame the page sandboxed with allow-top-navigation may have sent the page to this document");
    m_kRights.clear();
    EXPECT_FALSE(doubted());
}

}  // namespace OMSA_UNITY_ID
