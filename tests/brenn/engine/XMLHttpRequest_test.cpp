// "_XMLHttpRequest" on a whole engine playing the "xhr" bundle, against loopback servers:
// what the server receives from the script's requests, what the script receives back for
// each kind of answer, and a request object that is collected while its answer is on the
// way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include <httplib.h>

#include "EngineFixture.h"
#include "common/JCMemorySurvey.h"
#include "servers/LoopbackServer.h"
#include "servers/RawHttpServer.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"

// Exported by the engine library for tests: a full, synchronous collection.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

using omsa_test::RawHttpServer;

constexpr std::chrono::seconds kWait = omsa_test::kGiveUp;

// The header lines a script set: those libcurl adds of its own are left out.
std::vector<std::string> scriptHeaders(const RawHttpServer::Request& request) {
    static const char* const kCurls[] = {"Host:", "Accept:", "Accept-Encoding:", "Content-Length:", "Content-Type:"};
    std::vector<std::string> lines;
    for (const std::string& line : request.headerLines) {
        bool own = false;
        for (const char* name : kCurls) own = own || line.rfind(name, 0) == 0;
        if (!own) lines.push_back(line);
    }
    return lines;
}

class XhrTest : public EngineTest {
protected:
    // A full collection of the script context, finalisers included ("gc" only hints).
    void collectGarbage() {
        onScript<bool>([] {
            JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
            return true;
        });
    }
    // The number of live request objects, counted by the memory survey.
    int liveRequests() {
        return onScript<int>([] {
            omsa::JCMemorySurvey* survey = omsa::JCMemorySurvey::GetInstance();
            survey->statisticsMemory();
            const auto* stats = survey->getMemoryStatistics("XMLHttpRequest");
            return stats ? stats->count : 0;
        });
    }
};

TEST_F(XhrTest, EveryStartExportsTheClassBetweenBrennAndBrennConfig) {
    startEngine("xhr");
    for (int generation = 0; generation < 2; ++generation) {
        SCOPED_TRACE(generation == 0 ? "first start" : "after a reload");
        EXPECT_EQ(eval("namesAtStart.filter(function (n) {"
                       "  return ['brenn', '_XMLHttpRequest', 'brennConfig', 'AppCache'].indexOf(n) >= 0; }).join()"),
                  "brenn,_XMLHttpRequest,brennConfig,AppCache");
        EXPECT_EQ(eval("typeof _XMLHttpRequest + ',' + (new _XMLHttpRequest() instanceof _XMLHttpRequest)"),
                  "function,true");
        if (generation == 0) reload();
    }
}

// One request object with the header table below makes a GET, the three kinds of
// postData body and a postString; the server records each request as it arrived.
TEST_F(XhrTest, RequestsCarryTheScriptsHeadersInByteOrderAndTheirBodies) {
    RawHttpServer server([](const RawHttpServer::Request& request, int fd) {
        RawHttpServer::reply(fd, 200, "ok:" + request.target);
    });
    ASSERT_TRUE(server.start());
    startEngine("xhr");
    const std::string base = js(server.url(""));
    eval("var r = new _XMLHttpRequest(); requests.r = r; var base = " + base + ";"
         "r.setRequestHeader('Before-Open', 'x');"  // not open yet: ignored
         "r._open('get', base + '/nocb', true);"
         // No functions yet: the request is made, its answer reaches no script function.
         "r.getData(base + '/nocb');"
         "r.setRequestHeader('X-Empty', '');"
         "r.setRequestHeader('X-Lead', ' v');"
         "r.setRequestHeader('X-Trail', 'v\\t');"
         "r.setRequestHeader('Bad Name', 'v');"
         "r.setRequestHeader('Bad:Name', 'v');"
         "r.setRequestHeader('Bad(Name', 'v');"
         "r.setRequestHeader('', 'v');"
         "r.setRequestHeader('X-Utf', 'caf\\u00e9');"
         "r.setRequestHeader('X-Control', 'a\\u0001b');"
         "r.setRequestHeader('X-Delete', 'a\\u007fb');"
         "r.setRequestHeader('X-Tab', 'a\\tb');"
         "r.setRequestHeader('X-Same', 'first');"
         "r.setRequestHeader('X-Same', 'second');"
         "r.setRequestHeader('x-case', 'lower');"
         "r.setRequestHeader('X-case', 'upper');"
         "r.setRequestHeader(\"Token!#$%&'*+-.^_`|~9\", 'symbols');"
         "var f = recorder('r'); r.setPostCB(f.ok, f.error); 0");
    ASSERT_TRUE(server.waitForRequests(1, kWait));

    const std::vector<std::string> table = {"Token!#$%&'*+-.^_`|~9: symbols",
                                            "X-Empty:",
                                            "X-Same: second",
                                            "X-Tab: a\tb",
                                            "X-case: upper",
                                            "x-case: lower"};
    struct Step {
        std::string call;  // started once the answer before it has come
        std::string method;
        std::string target;
        bool headers;  // the table's header lines are sent
        std::string body;
    };
    const std::vector<Step> steps = {
        {"r.getData(base + '/get')", "GET", "/get", true, ""},
        {"r.postData(base + '/text', 'h\\u00e9llo\\u0000z')", "POST", "/text", true, "h\xc3\xa9llo" + std::string(1, '\0') + "z"},
        {"r.postData(base + '/view', new Uint8Array([0, 1, 2, 255, 254]).subarray(1, 4))", "POST", "/view", true,
         "\x01\x02\xff"},
        {"r.postData(base + '/buffer', new Uint16Array([0x4241]).buffer)", "POST", "/buffer", true, "AB"},
        {"r.postData(base + '/empty', '')", "POST", "/empty", true, ""},
        {"r.postData(base + '/emptybuffer', new ArrayBuffer(0))", "POST", "/emptybuffer", true, ""},
        {"r.postString(base + '/string', 'a=1&b=\\u4e2d', f.ok, f.error)", "POST", "/string", false,
         "a=1&b=\xe4\xb8\xad"},
    };
    size_t seen = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.call);
        eval("delete answers.r; " + step.call + "; 0");
        ASSERT_TRUE(evalUntil("answers.r !== undefined"));
        EXPECT_EQ(eval("JSON.stringify(answers.r)"), "{\"ok\":[\"ok:" + step.target + "\"],\"sameThis\":true}");
        ASSERT_TRUE(server.waitForRequests(++seen, kWait));
        const RawHttpServer::Request request = server.requests().back();
        EXPECT_EQ(request.method, step.method);
        EXPECT_EQ(request.target, step.target);
        EXPECT_EQ(scriptHeaders(request), step.headers ? table : std::vector<std::string>{});
        EXPECT_EQ(request.body, step.body);
        if (step.method == "POST") {
            const auto& lines = request.headerLines;
            EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Length: " + std::to_string(step.body.size())),
                      lines.end());
        }
    }
    const RawHttpServer::Request first = server.requests().front();
    EXPECT_EQ(first.target, "/nocb");
    EXPECT_TRUE(scriptHeaders(first).empty());
    EXPECT_EQ(eval("calls.r"), std::to_string(steps.size()));
}

// Each kind of answer, as the script's functions receive it.
TEST_F(XhrTest, OutcomesReachTheScriptAsTheirArguments) {
    omsa_test::LoopbackServer web;
    auto& http = web.http();
    http.Get("/bom", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xEF\xBB\xBF" "abc", "text/plain");
    });
    http.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("\x01\x02\x00\xFF\x41", 5), "application/octet-stream");
    });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    http.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.status = 301; });
    http.Get("/choices", [](const httplib::Request&, httplib::Response& res) {
        res.status = 300;
        res.set_content("pick one", "text/plain");
    });
    http.Get("/nothing", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    http.Get("/hop1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop2", 302); });
    http.Get("/hop2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop3", 301); });
    http.Get("/hop3", [](const httplib::Request&, httplib::Response& res) { res.set_content("arrived", "text/plain"); });
    ASSERT_TRUE(web.start());

    // Replies that end badly: a body cut short of its length, and one that stalls until
    // the test releases it and then resets the connection.
    RawHttpServer raw([&](const RawHttpServer::Request& request, int fd) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n";
        RawHttpServer::send(fd, head + std::string(10, 'c'));
        if (request.target == "/reset") {
            raw.waitForRelease(kWait);
            RawHttpServer::reset(fd);
        }
    });
    ASSERT_TRUE(raw.start());
    omsa_test::RefusedPort refused;

    struct Case {
        std::string name;
        std::string url;
        int typeCode;  // 4 and 5: the answer as bytes
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bomText", web.url("/bom"), 0, R"({"ok":["abc"],"sameThis":true})"},
        {"bomBytes", web.url("/bom"), 4, "{\"ok\":[{\"bytes\":[239,187,191,97,98,99]},\"\xEF\xBB\xBF" "abc\"],\"sameThis\":true}"},
        {"binaryText", web.url("/binary"), 1, R"({"ok":["\u0001\u0002"],"sameThis":true})"},
        {"binaryBytes", web.url("/binary"), 5, R"({"ok":[{"bytes":[1,2,0,255,65]},"\u0001\u0002"],"sameThis":true})"},
        {"missing", web.url("/missing"), 0, R"({"error":[0,404],"sameThis":true})"},
        {"movedNowhere", web.url("/moved"), 0, R"({"error":[0,301],"sameThis":true})"},
        // 300 is a success here, though the transfer keeps no body for it.
        {"choices", web.url("/choices"), 0, R"({"ok":[""],"sameThis":true})"},
        {"refused", refused.url("/x"), 0, R"({"error":[7,0],"sameThis":true})"},
        {"emptyText", web.url("/nothing"), 0, R"({"ok":[""],"sameThis":true})"},
        {"emptyBytes", web.url("/nothing"), 4, R"({"ok":[{"bytes":[]},""],"sameThis":true})"},
        {"cutShort", raw.url("/cut"), 0, R"({"error":[18,200],"sameThis":true})"},
        {"reset", raw.url("/reset"), 0, R"({"error":[56,0],"sameThis":true})"},
        {"redirected", web.url("/hop1"), 0, R"({"ok":["arrived"],"sameThis":true})"},
    };
    startEngine("xhr");
    std::string start;
    std::string names;
    for (const Case& c : cases) {
        start += "get(" + js(c.name) + ", " + js(c.url) + ", " + std::to_string(c.typeCode) + ");";
        names += (names.empty() ? "" : ",") + js(c.name);
    }
    eval(start + "0");
    // The stalled reply resets once every request is on its way.
    ASSERT_TRUE(raw.waitForRequests(2, kWait));
    raw.release();
    ASSERT_TRUE(evalUntil("answered([" + names + "])"));
    for (const Case& c : cases) {
        EXPECT_EQ(eval("JSON.stringify(answers." + c.name + ")"), c.expected) << c.name;
        EXPECT_EQ(eval("calls." + c.name), "1") << c.name;
    }
}

// The answer's form is fixed when setPostCB is called.
TEST_F(XhrTest, TheResponseTypeAtSetPostCBDecidesTheAnswersForm) {
    omsa_test::LoopbackServer web;
    web.http().Get("/t", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    ASSERT_TRUE(web.start());
    startEngine("xhr");
    eval("var url = " + js(web.url("/t")) + ";"
         "var late = new _XMLHttpRequest(); requests.late = late; late._open('GET', url, true);"
         "var fl = recorder('late'); late.setPostCB(fl.ok, fl.error); late.responseTypeCode = 5; late.getData(url);"
         "var early = new _XMLHttpRequest(); requests.early = early; early._open('GET', url, true);"
         "early.responseTypeCode = 5; var fe = recorder('early'); early.setPostCB(fe.ok, fe.error); early.getData(url);"
         "0");
    ASSERT_TRUE(evalUntil("answered(['late', 'early'])"));
    EXPECT_EQ(eval("JSON.stringify(answers.late.ok)"), R"(["hi"])");
    EXPECT_EQ(eval("JSON.stringify(answers.early.ok)"), R"([{"bytes":[104,105]},"hi"])");
}

TEST_F(XhrTest, ABodyOfAnotherKindIsRefusedWithItsLog) {
    RawHttpServer server([](const RawHttpServer::Request&, int fd) { RawHttpServer::reply(fd, 200, "ok"); });
    ASSERT_TRUE(server.start());
    startEngine("xhr");
    omsa_test::LogCapture log;
    eval("var r = new _XMLHttpRequest(); var f = recorder('r'); r.setPostCB(f.ok, f.error);"
         "r.postData(" + js(server.url("/n")) + ", 42); r.postData(" + js(server.url("/o")) + ", {}); 0");
    EXPECT_EQ(log.count("XMLHttpRequest::JsPostData postData failed!! param 2 is not a valid type!"), 2u) << log.text();
    // Nothing was sent and nothing is answered: a later request is the first the server sees.
    eval("r.postData(" + js(server.url("/later")) + ", 'x'); 0");
    ASSERT_TRUE(evalUntil("answers.r !== undefined"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/later");
    EXPECT_EQ(eval("calls.r"), "1");
}

// A request object collected while its POST waits for the server: the transfer runs to
// its end, and its answer is dropped without a call (and, under AddressSanitizer, without
// touching the object that is gone).
TEST_F(XhrTest, ARequestCollectedWhileItsAnswerIsOnTheWayIsNeverHeard) {
    RawHttpServer server([&server](const RawHttpServer::Request& request, int fd) {
        if (request.target == "/slow") server.waitForRelease(kWait);
        RawHttpServer::reply(fd, 200, "late");
    });
    ASSERT_TRUE(server.start());
    startEngine("xhr");
    onScript<bool>([] {
        omsa::JCMemorySurvey::GetInstance()->setEnable(true);
        return true;
    });
    eval("(function () {"
         "  var gone = new _XMLHttpRequest();"
         "  gone.setPostCB(function () { window.heard = 'complete'; }, function () { window.heard = 'error'; });"
         "  gone.postData(" + js(server.url("/slow")) + ", 'payload');"
         "})(); 0");
    ASSERT_TRUE(server.waitForRequests(1, kWait));
    bool collected = false;
    // Conservative stack scanning may keep it for a collection or two.
    for (int i = 0; i < 10 && !collected; ++i) {
        collectGarbage();
        collected = liveRequests() == 0;
    }
    ASSERT_TRUE(collected) << "the request object was not collected";

    // POSTs share download thread 0, so this answer comes after the collected one's.
    eval("var after = new _XMLHttpRequest(); requests.after = after; var fa = recorder('after');"
         "after.postString(" + js(server.url("/after")) + ", 'x', fa.ok, fa.error); 0");
    server.release();
    ASSERT_TRUE(evalUntil("answers.after !== undefined"));
    EXPECT_EQ(eval("JSON.stringify(answers.after.ok)"), R"(["late"])");
    EXPECT_EQ(eval("typeof window.heard"), "undefined");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].body, "payload");
    onScript<bool>([] {
        omsa::JCMemorySurvey::GetInstance()->setEnable(false);
        return true;
    });
}

}  // namespace OMSA_UNITY_ID
