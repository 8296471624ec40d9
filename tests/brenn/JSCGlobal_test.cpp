// The global function registry in a test context: how a registered function and a
// registered constant behave on the global object, and what a reset leaves behind.
#include "brenn/JSWrapper/JSInterface/JSC/JSCGlobal.h"

#include <gtest/gtest.h>

#include <string>

#include "JSCTestContext.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

// Registers three native functions and one number on the script global object before each test,
// then calls them from script and checks results and thrown text. The natives leave their trace in
// g_nCalls and g_sLastText, which SetUp clears, so a count still at 0 shows that neither countCall
// nor keepText ran. The registry is reached through getInstance() rather than owned by the
// fixture, so TearDown resets it before the base class tears down.
int g_nCalls = 0;
std::string g_sLastText;

int countCall() { return ++g_nCalls; }
// A null pointer becomes "<null>", because building a std::string from null is undefined.
std::string joinTexts(const char* a, const char* b) { return std::string(a ? a : "<null>") + "+" + (b ? b : "<null>"); }
void keepText(const char* text) {
    ++g_nCalls;
    g_sLastText = text ? text : "<null>";
}

class GlobalRegistry : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        g_nCalls = 0;
        g_sLastText.clear();
        JSCGlobal* global = JSCGlobal::getInstance();
        global->addFunction("countCall", &countCall);
        global->addFunction("joinTexts", &joinTexts);
        global->addFunction("keepText", &keepText);
        global->addProperty("answer", 42);
    }
    void TearDown() override {
        JSCGlobal::getInstance()->reset();
        JSCContextTest::TearDown();
    }
};

TEST_F(GlobalRegistry, AFunctionRunsThroughAnyReferenceToItAndIgnoresThis) {
    const char* calls[] = {
        "countCall()",
        "var f = countCall; f()",
        "countCall.call({})",
        "countCall.apply(null, [])",
        "countCall.bind('x')()",
        "({m: countCall}).m()",
    };
    for (const char* call : calls) {
        // The counter runs on through the loop, so each call is measured against its own start:
        // the first gives 1, the sixth 6.
        const int before = g_nCalls;
        EXPECT_EQ(evalNumber(call), before + 1) << call;
    }
    // The number 7 arrives as text, and the third argument is dropped.
    EXPECT_EQ(evalString("joinTexts('a', 7, 'extra')"), "a+7");
}

TEST_F(GlobalRegistry, TooFewArgumentsThrowAndTheFunctionDoesNotRun) {
    const std::string prefix = std::string("Error: ") + kTooFewArgumentsText + ": ";
    EXPECT_EQ(thrownBy("keepText()"), prefix + "keepText takes 1 argument, not 0");
    EXPECT_EQ(thrownBy("joinTexts('only')"), prefix + "joinTexts takes 2 arguments, not 1");
    EXPECT_EQ(evalString("var e;\n\ntry { joinTexts(); } catch (x) { e = x; }\ne.line"), "3");
    EXPECT_EQ(g_nCalls, 0);
    // An explicit undefined counts as an argument, so the call goes through and the native
    // receives its text form.
    EXPECT_EQ(thrownBy("keepText(undefined)"), "");
    EXPECT_EQ(g_sLastText, "undefined");
}

TEST_F(GlobalRegistry, AFunctionPropertyIsReadOnlyUndeletableAndEnumerable) {
    // Outside strict mode the refused write is silent; the next call returns 1 from the native
    // counter, not -1.
    eval("countCall = function () { return -1; };");
    EXPECT_EQ(evalNumber("countCall()"), 1);
    // rfind with position 0 matches only at the start, so this checks the error type and leaves
    // the engine's wording open.
    EXPECT_EQ(thrownBy("(function () { 'use strict'; countCall = null; })()").rfind("TypeError", 0), 0u);
    EXPECT_FALSE(evalBool("delete globalThis.countCall"));
    EXPECT_EQ(thrownBy("(function () { 'use strict'; delete globalThis.countCall; })()").rfind("TypeError", 0), 0u);
    EXPECT_EQ(evalString("typeof countCall"), "function");
    EXPECT_TRUE(evalBool("Object.keys(globalThis).indexOf('countCall') >= 0"));
    EXPECT_EQ(evalString("countCall.name"), "countCall");
}

TEST_F(GlobalRegistry, AConstantIsANumberThatCannotBeChangedOrDeleted) {
    eval("answer = 1;");
    EXPECT_FALSE(evalBool("delete globalThis.answer"));
    EXPECT_EQ(evalString("typeof answer + ':' + answer"), "number:42");
    EXPECT_EQ(thrownBy("(function () { 'use strict'; answer = 2; })()").rfind("TypeError", 0), 0u);
}

TEST_F(GlobalRegistry, AfterAResetAKeptFunctionObjectThrows) {
    eval("var kept = countCall;");
    JSCGlobal::getInstance()->reset();
    EXPECT_EQ(thrownBy("kept()"), "JSCGlobal::JSObjectCallAsFunctionCallback can't find function");
    // The global property outlives the reset, so the name still finds the old function object and
    // fails like the kept one.
    EXPECT_EQ(thrownBy("countCall()"), "JSCGlobal::JSObjectCallAsFunctionCallback can't find function");
    EXPECT_EQ(g_nCalls, 0);
    // Registering again in the same context binds a new function object, which works.
    // The old global property is read-only, so the name keeps the old object.
    JSCGlobal::getInstance()->addFunction("countCallAgain", &countCall);
    // The failed calls never reached the counter, so this first successful one returns 1.
    EXPECT_EQ(evalNumber("countCallAgain()"), 1);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
