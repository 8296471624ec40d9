// Script selves, callback handles, liveness tokens and the report of script exceptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"
#include "common/util/Log.h"
#include "support/LogCapture.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

class Owner : public JsObjBase {};

// A context with a "brenn" object whose error hook records its five arguments in
// "errors"; alerts on exceptions are off so that reports go to the log.
class ScriptObjects : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        m_savedAlert = gbAlertException;
        m_savedLevel = g_nDebugLevel.load();
        showAlertOnJsException(false);
        eval("var errors = []; var brenn = {onerror: function(a, b, c, d, e) { errors.push([a, b, c, d, e]); }};");
    }
    void TearDown() override {
        showAlertOnJsException(m_savedAlert);
        g_nDebugLevel = m_savedLevel;
        JSCContextTest::TearDown();
    }

    void setGlobal(const char* name, JSValueRef value) {
        JSStringHolder key(name);
        JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), key.get(), value, 0, nullptr);
    }

    bool m_savedAlert = true;
    int m_savedLevel = 3;
};

TEST_F(ScriptObjects, SelfObjectsAreWeakUntilMadeStrong) {
    Owner owner;
    EXPECT_EQ(owner.getJsThis(), nullptr);
    EXPECT_TRUE(owner.isWeakJsThis());

    auto strong = std::make_unique<Owner>();
    strong->createJSObj();
    EXPECT_FALSE(strong->isWeakJsThis());
    ASSERT_NE(strong->getJsThis(), nullptr);
    // Protected: it survives a collection while nothing in script refers to it.
    eval("(function() { var junk = []; for (var i = 0; i < 1000; ++i) junk.push({i: i}); })()");
    collectGarbage();
    setGlobal("self", strong->getJsThis());
    EXPECT_EQ(evalString("typeof self"), "object");
    strong.reset();  // gives the protection back
    collectGarbage();
}

TEST_F(ScriptObjects, NodesCountSerialsAndStartUnlinked) {
    JSObjNode a, b;
    EXPECT_EQ(b.m_nSerial, a.m_nSerial + 1);
    EXPECT_EQ(a.m_pNext, &a);
    EXPECT_EQ(a.m_pPrev, &a);
    EXPECT_EQ(a.m_pClassInfo, &JSObjNode::JSCLSINFO);
    EXPECT_STREQ(JSObjNode::JSCLSINFO.m_sClassName, "JSObjNode");
    int next = gnJSClsID;
    JSClassInfo info = makeJSClassInfo("JSConsole");
    EXPECT_EQ(info.m_nClassID, next);
    EXPECT_EQ(gnJSClsID, next + 1);
    EXPECT_EQ(info.m_pParent, &JSObjNode::JSCLSINFO);
}

TEST_F(ScriptObjects, HandleCallsOnlyFunctionsWithTheOwnerAsThis) {
    Owner owner;
    owner.createJSObj();
    setGlobal("ownerSelf", owner.getJsThis());
    JsObjHandleJSC handle;
    EXPECT_TRUE(handle.Empty());
    EXPECT_FALSE(handle.Call());

    handle.set(0, &owner, eval("5"));
    EXPECT_FALSE(handle.Empty());
    EXPECT_FALSE(handle.IsFunction());
    EXPECT_FALSE(handle.Call(1));

    handle.set(0, &owner, eval("(function() { seen = [this === ownerSelf].concat(Array.from(arguments)); return 'r'; })"));
    EXPECT_TRUE(handle.IsFunction());
    ASSERT_TRUE(handle.Call());
    EXPECT_EQ(evalString("JSON.stringify(seen)"), "[true]");
    EXPECT_EQ(text(handle.getLastResult()), "r");

    // The argument lists of the engine's callers, converted in order.
    char mutableText[] = "mut";
    ASSERT_TRUE(handle.Call(7, 2.5, "const", mutableText, std::string("str"), true, 4000000000u, 1.5f,
                            static_cast<uint64_t>(1) << 40, eval("({k: 1})")));
    EXPECT_EQ(evalString("JSON.stringify(seen)"),
              "[true,7,2.5,\"const\",\"mut\",\"str\",true,4000000000,1.5,1099511627776,{\"k\":1}]");

    // The function stays protected while held, even when the script drops it.
    handle.set(0, &owner, eval("(function() { return 'kept'; })"));
    collectGarbage();
    ASSERT_TRUE(handle.Call());
    EXPECT_EQ(text(handle.getLastResult()), "kept");

    // Nothing is called on a thread without a current context.
    JSGlobalContextRef ctx = omsa::__TlsData::GetCurContext();
    omsa::__TlsData::SetCurContext(nullptr);
    EXPECT_FALSE(handle.Call());
    omsa::__TlsData::SetCurContext(ctx);

    // A function replaced by a value that is not one is no longer called.
    handle.set(0, &owner, eval("({})"));
    EXPECT_FALSE(handle.IsFunction());
    EXPECT_FALSE(handle.Call());
    handle.set(0, &owner, eval("(function() { return 'again'; })"));
    ASSERT_TRUE(handle.Call());
    EXPECT_EQ(text(handle.getLastResult()), "again");

    handle.Reset();
    EXPECT_TRUE(handle.Empty());
    EXPECT_FALSE(handle.Call());
    EXPECT_EQ(handle.getOwner(), &owner);
}

TEST_F(ScriptObjects, ThrowingCallbackIsReportedAndStillCounts) {
    Owner owner;
    owner.createJSObj();
    JsObjHandleJSC handle;
    handle.set(0, &owner, eval("(function(n) { throw new Error('bad ' + n); })"));
    omsa_test::LogCapture captured;
    EXPECT_TRUE(handle.Call(3));
    const std::string log = captured.text();
    EXPECT_EQ(handle.getLastResult(), nullptr);
    EXPECT_EQ(evalString("errors.length"), "1");
    EXPECT_EQ(evalString("errors[0][0]"), "Error:+bad+3");
    EXPECT_EQ(evalString("errors[0][1]"), "undefined");
    EXPECT_EQ(evalString("errors[0][2]"), "1");
    EXPECT_EQ(log, "==JSERROR:\nexception info: [Error: bad 3] at line 1\n");
}

TEST_F(ScriptObjects, TryGetStrTakesOnlyStrings) {
    char* out = nullptr;
    EXPECT_FALSE(JsObjHandleJSC::tryGetStr(eval("42"), &out));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(JsObjHandleJSC::tryGetStr(eval("'forty-two'"), &out));
    EXPECT_STREQ(out, "forty-two");
}

TEST_F(ScriptObjects, GetNativeObjFallsBackToTheValue) {
    JSValueRef str = eval("'plain'");
    EXPECT_EQ(getNativeObj(str, "native"), str);
    JSValueRef withUndefined = eval("({native: undefined})");
    EXPECT_EQ(getNativeObj(withUndefined, "native"), withUndefined);
    JSValueRef withNull = eval("({native: null})");
    EXPECT_EQ(getNativeObj(withNull, "native"), withNull);
    setGlobal("found", getNativeObj(eval("({native: {tag: 'inner'}})"), "native"));
    EXPECT_EQ(evalString("found.tag"), "inner");
}

TEST_F(ScriptObjects, LiveTokenDropsWorkOfDeadObjects) {
    auto carried = std::make_shared<int>(0);
    std::weak_ptr<int> carriedAlive = carried;
    int ran = 0;
    auto token = std::make_unique<JSLiveToken>();
    auto first = whileAlive(token->weak(), [&ran] { ++ran; });
    auto second = whileAlive(token->weak(), [&ran, c = std::move(carried)] { ran += 10; });
    first();
    EXPECT_EQ(ran, 1);
    token.reset();  // the object dies before its second closure runs
    second();
    EXPECT_EQ(ran, 1);
    { auto gone = std::move(second); }
    EXPECT_TRUE(carriedAlive.expired());  // what the closure carried is freed with it
}

// ---- Script exceptions ----

struct ReportCase {
    const char* script;    // run with __JSRun::Run
    const char* hookArgs;  // the five strings the hook receives, as JSON
    const char* log;       // what the log shows at debug level 3
};

TEST_F(ScriptObjects, ExceptionsReachTheHookEncodedThenTheLog) {
    defineFunction("needsTwo", fn(+[](int, int) {}));
    const ReportCase cases[] = {
        {"throw new Error(\"it's \\u00e9 here\")",
         "[\"Error:+it%27s+%C3%A9+here\",\"undefined\",\"1\",\"16\",\"Error:+it%27s+%C3%A9+here\"]",
         "==JSERROR:\nexception info: [Error: it's \xC3\xA9 here] at line 1\n"},
        // Too few arguments for a native function: an Error at the call's line and column.
        {"needsTwo(1)",
         "[\"Error:+too+few+arguments+for+a+native+function:+the+function+takes+2+arguments%2C+not+1\",\"undefined\","
         "\"1\",\"9\",\"Error:+too+few+arguments+for+a+native+function:+the+function+takes+2+arguments%2C+not+1\"]",
         "==JSERROR:\nexception info: [Error: too few arguments for a native function: the function takes 2 arguments, "
         "not 1] at line 1\n"},
        // An exception whose own text conversion throws is reported with a stand-in.
        {"throw {toString() { throw 1; }, line: 4}",
         "[\"unknown+error\",\"undefined\",\"4\",\"undefined\",\"unknown+error\"]",
         "==JSERROR:\nexception info: [unknown error] at line 4\n"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.script);
        eval("errors = [];");
        omsa_test::LogCapture captured;
        EXPECT_FALSE(__JSRun::Run(c.script));
        EXPECT_EQ(captured.text(), c.log);
        EXPECT_EQ(evalString("JSON.stringify(errors[0])"), c.hookArgs);
        EXPECT_EQ(evalNumber("errors.length"), 1);
    }
}

TEST_F(ScriptObjects, ReportFollowsTheAlertFlagAndDebugLevel) {
    struct Case {
        bool alert;
        int level;
        bool logged;
    };
    const Case cases[] = {{false, 3, true}, {false, 1, true}, {false, 0, false}, {true, 3, false}};
    for (const Case& c : cases) {
        // Each case throws a text of its own: a repeat of the same exception is not
        // reported again.
        std::string text = "x";
        text += std::to_string(&c - cases);
        SCOPED_TRACE(testing::Message() << "alert " << c.alert << " level " << c.level);
        showAlertOnJsException(c.alert);
        g_nDebugLevel = c.level;
        eval("errors = [];");
        omsa_test::LogCapture captured;
        __JSRun::Run(("throw '" + text + "'").c_str());
        const std::string log = captured.text();
        EXPECT_EQ(log, c.logged ? "==JSERROR:\nexception info: [" + text + "] at line undefined\n" : "");
        EXPECT_EQ(evalNumber("errors.length"), 1);  // the hook runs in every case
    }
}

TEST_F(ScriptObjects, ThrowingHookIsNotCalledForItsOwnException) {
    eval("var hookCalls = 0; brenn.onerror = function() { ++hookCalls; throw 'hook failed'; };");
    omsa_test::LogCapture captured;
    __JSRun::Run("throw 'first'");
    const std::string log = captured.text();
    EXPECT_EQ(evalNumber("hookCalls"), 1);
    // The hook's exception is reported first (inside the first report), then the first.
    EXPECT_EQ(log,
              "==JSERROR:\nexception info: [hook failed] at line undefined\n"
              "==JSERROR:\nexception info: [first] at line undefined\n");
    // The next report calls the hook again.
    __JSRun::Run("throw 'second'");
    EXPECT_EQ(evalNumber("hookCalls"), 2);
}

TEST_F(ScriptObjects, LongMessagesAreCutToTheReportBuffer) {
    omsa_test::LogCapture captured;
    __JSRun::Run("throw 'y'.repeat(20000)");
    const std::string log = captured.text();
    const std::string head = "==JSERROR:\nexception info: [yyy";
    ASSERT_EQ(log.compare(0, head.size(), head), 0);
    // The formatted report holds at most 10239 bytes plus the log line's prefix and end.
    EXPECT_EQ(log.size(), std::string("==JSERROR:\n").size() + 10239 + 1);
}

TEST_F(ScriptObjects, RunGivesTheResultAndThrowNeedsASlot) {
    JSValueRef result = nullptr;
    EXPECT_TRUE(__JSRun::Run("6 * 7", &result));
    EXPECT_EQ(text(result), "42");

    JSValueRef slot = nullptr;
    __JsThrow::Throw(&slot, "fixed text");
    EXPECT_EQ(text(slot), "fixed text");
    __JsThrow::Throw(&slot, nullptr);
    EXPECT_EQ(text(slot), "unknown error");
    __JsThrow::Throw(nullptr, "nowhere");
    EXPECT_EQ(__JsThrow::GetInstance(), nullptr);
    __JsThrow::Throw(__JsThrow::GetInstance(), "nowhere either");

    // __ToCppString: a fresh UTF-8 copy, or nothing when the conversion throws.
    EXPECT_STREQ(__JSRun::__ToCppString(eval("'\\u00e9'"), m_ctx).get(), "\xC3\xA9");
    EXPECT_EQ(__JSRun::__ToCppString(eval("({toString() { throw 1; }})"), m_ctx), nullptr);
}

TEST_F(ScriptObjects, CallJsFuncReportsWhatCannotBeCalled) {
    Owner owner;
    owner.createJSObj();
    omsa_test::LogCapture captured;
    EXPECT_EQ(owner.callJsFunc(eval("undefined")), nullptr);
    const std::string log = captured.text();
    EXPECT_NE(log.find("==JSERROR:\nexception info: [TypeError"), std::string::npos) << log;
    EXPECT_EQ(text(owner.callJsFunc(eval("(function(a, b) { return a + b; })"), 2, 3)), "5");
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
