// The rule for the frames the guard cannot sandbox, fed the watchers' messages and
// answering for the top document's watcher: what each count leaves in doubt and for how
// long, and that nothing is decided while a frame is not yet told of. The guard itself,
// and the page end to end, are in WebViewProgram's tests.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "oskit/web/TopNavigationRights.h"

namespace OMSA_UNITY_ID {

using oskit::web::TopNavigationRights;

constexpr const char* kAdvert = "http://127.0.0.2:8000";

class Rights : public ::testing::Test {
protected:
    // What the rights asked of the top document, oldest first, and where its answer goes.
    struct Asked {
        std::string script;
        std::function<void(const std::string&)> done;
    };

    void take(const std::string& json) { m_kRights.take(json); }
    void top(const std::string& doc) { take(R"({"kind":"start","top":true,"doc":")" + doc + "\"}"); }
    // A document in a frame starts ("frame"), is touched ("input") or ends ("end").
    void frame(const std::string& doc, const std::string& kind = "frame") {
        take(R"({"kind":")" + kind + R"(","doc":")" + doc + "\"}");
    }
    // The top document top's watcher tells of doc's frame: the pins' count (JSON members).
    void told(const std::string& top, const std::string& doc, const std::string& pins) {
        take(R"({"kind":"told","top":")" + top + R"(","doc":")" + doc + "\"" + (pins.empty() ? "" : ",") + pins + "}");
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
    std::function<void()> m_fnOnSettled;  // what a test looks at as the rights settle
    TopNavigationRights m_kRights{[this](const std::string& script, std::function<void(const std::string&)> done) {
                                      m_vAsked.push_back({script, std::move(done)});
                                  },
                                  [this] {
                                      ++m_nSettled;
                                      if (m_fnOnSettled) m_fnOnSettled();
                                  }};
};

// A document in a frame leaves the rights unsettled till the top's watcher tells of its
// frame; a frame the guard sandboxed (nothing pinned) leaves no doubt, touched or not.
// The guard's sweep is asked for as is. Messages that name no document, or come before
// any top document, count for nothing.
TEST_F(Rights, AFrameTheGuardSandboxedLeavesNoDoubt) {
    frame("early");
    EXPECT_TRUE(m_kRights.settled());
    for (const char* message : {"not json", "[]", R"({"kind":"frame"})", R"({"kind":"start","top":true})"}) {
        take(message);
    }
    top("t");
    frame("ad");
    EXPECT_FALSE(m_kRights.settled());
    told("t", "ad", R"("pins":0)");
    EXPECT_TRUE(m_kRights.settled());
    EXPECT_EQ(m_nSettled, 1u);
    frame("ad", "input");
    EXPECT_FALSE(m_kRights.settled());
    told("t", "ad", R"("pins":0)");
    EXPECT_FALSE(doubted());
    bool swept = false;
    m_kRights.guardFrames([&swept] { swept = true; });
    EXPECT_EQ(answer(""), "oskitSweep()");
    EXPECT_TRUE(swept);
    frame("ad", "end");  // nothing pinned: nothing to count again
    EXPECT_TRUE(m_vAsked.empty());
    EXPECT_TRUE(m_kRights.settled());
}

// What a frame the guard could not sandbox leaves in doubt, by the top's count: a command
// of the page's own frame (doubt()), and the document a load nobody asked for gives, and
// every one it leads to till the view loads one.
TEST_F(Rights, WhatAFrameTheGuardCouldNotSandboxLeavesInDoubt) {
    const std::string advert = std::string("a frame of ") + kAdvert;
    const std::string led = " may have sent the page to this document";
    const std::string origin = std::string(R"(,"origin":")") + kAdvert + "\"";
    struct Case {
        std::string pins;
        std::string command;  // doubt(); empty: none
        std::string load;     // the led document's doubt
    };
    const Case cases[] = {
        {R"("pins":1)" + origin, "", advert + " that the view could not sandbox" + led},
        {R"("pins":1,"touched":1)" + origin, advert + " that the player touched is in the page and may send it on",
         advert + " that the player touched" + led},
        {R"("pins":1,"sandboxed":1)",
         "a frame the page sandboxes with allow-top-navigation may send it on without the player",
         "a frame the page sandboxed with allow-top-navigation" + led},
        {R"("pins":1,"hidden":1,"origin":"null")",
         "a frame of an opaque origin that the view cannot sandbox may send it on without the player",
         "a frame of an opaque origin that the view could not sandbox" + led},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pins);
        top("t");
        frame("ad");
        told("t", "ad", c.pins);
        EXPECT_EQ(m_kRights.doubt(), c.command);
        m_kRights.pageLoadStarts(false);
        top("led");
        EXPECT_EQ(m_kRights.doubt(), c.load);
        m_kRights.pageLoadStarts(false);
        top("after");
        EXPECT_EQ(m_kRights.doubt(), c.load);
        m_kRights.pageLoadStarts(true);
        top("own");
        EXPECT_FALSE(doubted());
    }
    // A pinned frame's document ends: the pins are counted again, and gone with the
    // frame; an answer that says nothing doubts every command till the top changes.
    top("t");
    frame("ad");
    told("t", "ad", R"("pins":1,"touched":1)");
    frame("ad", "end");
    EXPECT_FALSE(m_kRights.settled());
    EXPECT_EQ(answer(R"({"pins":0})"), "oskitPinned(\"t\")");
    EXPECT_FALSE(doubted());
    m_kRights.pageLoadStarts(false);
    top("next");
    EXPECT_FALSE(doubted());
    frame("ad");
    told("next", "ad", R"("pins":1)");
    frame("ad", "end");
    answer("-2");
    EXPECT_NE(m_kRights.doubt().find("that the view could not look at"), std::string::npos);
    top("again");
    EXPECT_FALSE(doubted());
}

// While a frame is not yet told of, nothing is decided. A load nobody asked for waits
// for it, even once its document has started (the count about the document it left still
// comes, or that document's frames end); the view's own document waits too, and takes no
// doubt from the one before, whose commands that waited do. A document that ends before
// its frame is told of doubts what waited, nothing later; a watcher that never tells is
// given up on. A web process that ended took every document with it: nothing waits, and
// what waited goes on.
TEST_F(Rights, NothingIsDecidedWhileAFrameIsNotToldOf) {
    struct Case {
        std::string what;
        std::function<void()> answer;
        bool led;
    };
    const Case cases[] = {
        {"sandboxed", [this] { told("t", "ad", R"("pins":0)"); }, false},
        {"pinned", [this] { told("t", "ad", R"("pins":1)"); }, true},
        {"ended untold", [this] { frame("ad", "end"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        top("t");
        frame("ad");
        m_kRights.pageLoadStarts(false);
        top("next");
        EXPECT_FALSE(m_kRights.settled());
        c.answer();
        EXPECT_TRUE(m_kRights.settled());
        EXPECT_EQ(doubted(), c.led) << m_kRights.doubt();
    }

    top("t");
    frame("ad");
    const uint64_t left = m_kRights.round();
    m_kRights.pageLoadStarts(true);
    top("own");
    const uint64_t own = m_kRights.round();
    EXPECT_FALSE(m_kRights.settled());
    std::string doubtLeft, doubtOwn;
    m_fnOnSettled = [&] {
        doubtLeft = m_kRights.doubt(left);
        doubtOwn = m_kRights.doubt(own);
    };
    told("t", "ad", std::string(R"("pins":1,"touched":1,"origin":")") + kAdvert + "\"");
    EXPECT_EQ(doubtLeft,
              std::string("a frame of ") + kAdvert + " that the player touched is in the page and may send it on");
    EXPECT_EQ(doubtOwn, "");
    EXPECT_FALSE(doubted());

    std::string doubtThen;
    m_fnOnSettled = [&] { doubtThen = m_kRights.doubt(); };
    top("t");
    frame("ad");
    frame("ad", "end");
    m_fnOnSettled = nullptr;
    EXPECT_NE(doubtThen.find("that the view could not look at may have sent it on"), std::string::npos) << doubtThen;
    EXPECT_FALSE(doubted());

    // A top document whose watcher never tells (it runs no listener): given up on, as a
    // frame it could not look at, till the top changes.
    frame("silent");
    m_kRights.giveUp();
    EXPECT_TRUE(m_kRights.settled());
    EXPECT_NE(m_kRights.doubt().find("that the view could not look at"), std::string::npos);
    top("t2");
    EXPECT_FALSE(doubted());

    frame("ad2");
    const unsigned settled = m_nSettled;
    m_kRights.clear();
    EXPECT_TRUE(m_kRights.settled());
    EXPECT_EQ(m_nSettled, settled + 1);
    told("t", "ad2", R"("pins":1,"touched":1)");
    EXPECT_FALSE(doubted());
}

}  // namespace OMSA_UNITY_ID
