// "_XMLHttpRequest" in a script context of its own, without an engine: opening, the
// ready state and its listener, the fixed answers, and requests made while there is no
// download manager (or one without threads).
#include "brenn/JSWrapper/OmsaWrap/XMLHttpRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "JSCTestContext.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "support/LogCapture.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

class Requests : public JSCContextTest {
protected:
    void SetUp() override {
        JCDownloadMgr::delInstance();
        JSCContextTest::SetUp();
        XMLHttpRequest::exportJS();
        eval("var states = []; var r = new _XMLHttpRequest();"
             "r.set_onreadystatechange(function (s) { states.push(s + (this === r ? '' : '?')); });");
    }
    void TearDown() override {
        JSCContextTest::TearDown();
        JCDownloadMgr::delInstance();
    }
};

TEST_F(Requests, OpenTakesGetAndPostInAnyCaseAndTellsTheListenerOfTheFirstStep) {
    struct Case {
        const char* calls;
        const char* state;
        const char* heard;
    } cases[] = {
        {"r._open('GET', 'http://h/a', true)", "1", "1"},
        {"r._open('post', 'http://h/a', false)", "1", "1"},
        {"r._open('PoSt', 'http://h/a', true)", "1", "1"},
        {"r._open('PUT', 'http://h/a', true)", "0", ""},
        {"r._open('gets', 'http://h/a', true)", "0", ""},
        {"r._open('', 'http://h/a', true)", "0", ""},
        // Twice in a row: the listener hears of the first only.
        {"r._open('GET', 'http://h/a', true); r._open('POST', 'http://h/b', true)", "1", "1"},
        // Refused after a success: back to 0 without a word; open again: heard again.
        {"r._open('GET', 'http://h/a', true); r._open('HEAD', 'http://h/a', true)", "0", "1"},
        {"r._open('GET', 'http://h/a', true); r._open('HEAD', 'h', true); r._open('get', 'h', true)", "1", "1,1"},
    };
    for (const Case& c : cases) {
        eval("r = new _XMLHttpRequest(); states = [];"
             "r.set_onreadystatechange(function (s) { states.push(s + (this === r ? '' : '?')); });");
        eval(c.calls);
        EXPECT_EQ(evalString("r.get_readyState()"), c.state) << c.calls;
        EXPECT_EQ(evalString("r.get_status()"), c.state) << c.calls;
        EXPECT_EQ(evalString("states.join()"), c.heard) << c.calls;
    }
}

TEST_F(Requests, ChangeStateTellsTheListenerOfChangesOnly) {
    eval("r._changeState(0); r._changeState(3); r._changeState(3); r._changeState(4); r._changeState(1)");
    EXPECT_EQ(evalString("states.join()"), "3,4,1");
    EXPECT_EQ(evalString("r.get_readyState() + ',' + r.get_status()"), "1,1");
}

TEST_F(Requests, FixedAnswersAndStoredValues) {
    EXPECT_EQ(evalString("JSON.stringify([r.get_readyState(), r.get_statusText(), r.get_responseURL(),"
                         " r.get_upload(), r.responseTypeCode, r.timeout, r.abort()])"),
              "[0,\"not implement\",\"\",false,0,0,null]");
    eval("r._open('GET', 'http://h/x?y=1', true); r.responseTypeCode = 4; r.timeout = 2500; r.abort()");
    EXPECT_EQ(evalString("JSON.stringify([r.get_readyState(), r.get_statusText(), r.get_responseURL(),"
                         " r.get_upload(), r.responseTypeCode, r.timeout])"),
              "[1,\"not implement\",\"http://h/x?y=1\",false,4,2500]");
}

// Without a download manager a GET or postData hears (-1, 0), postString (-1) alone;
// without a script thread to post to, the answer comes at once.
TEST_F(Requests, WithoutADownloadManagerTheErrorFunctionHearsMinusOne) {
    eval("var heard = []; function ok() { heard.push('ok'); }"
         "function err() { heard.push(Array.prototype.slice.call(arguments).join(':')); }"
         "r._open('GET', 'http://h/', true); r.setPostCB(ok, err);"
         "r.getData('http://h/'); r.postData('http://h/', 'body'); r.postString('http://h/', 'body', ok, err)");
    EXPECT_EQ(evalString("heard.join()"), "-1:0,-1:0,-1");
}

TEST_F(Requests, APostDataBodyOfAnotherKindIsRefusedWithItsLog) {
    JCDownloadMgr::getInstance();  // no threads: what is queued never runs
    omsa_test::LogCapture log;
    eval("var heard = 0; r.setPostCB(function () { heard++; }, function () { heard++; });"
         "r.postData('http://h/', 42); r.postData('http://h/', {}); r.postData('http://h/', null);"
         "r.postData('http://h/', new Uint8Array(2))");
    EXPECT_EQ(log.count(XMLHttpRequest::kBadPostBodyLog), 3u) << log.text();
    EXPECT_EQ(evalNumber("heard"), 0);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
