// Value conversions, free-function callbacks and the string pool.
#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCFunction.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

// What the native functions below last received.
int g_int;
// Tests preset these globals before a call where a stale value could pass for a result, because
// values from an earlier test stay in them.
unsigned g_unsigned;
long long g_longLong;
float g_float;
bool g_bool;
// The raw pointer serves to tell null from empty text. The words themselves are compared through
// g_textCopy, taken while the call is still running.
const char* g_text;
std::string g_textCopy;
int g_calls;

void takeInt(int v) { g_int = v; }
void takeUnsigned(unsigned v) { g_unsigned = v; }
void takeLongLong(long long v) { g_longLong = v; }
void takeFloat(float v) { g_float = v; }
void takeBool(bool v) { g_bool = v; }
void takeText(const char* v) {
    g_text = v;
    g_textCopy = v ? v : "<null>";
}

class Conversions : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        defineFunction("takeInt", fn(&takeInt));
        defineFunction("takeUnsigned", fn(&takeUnsigned));
        defineFunction("takeLongLong", fn(&takeLongLong));
        defineFunction("takeFloat", fn(&takeFloat));
        defineFunction("takeBool", fn(&takeBool));
        defineFunction("takeText", fn(&takeText));
    }
};

// One script expression and what it must become as each of three native parameter types.
struct IntCase {
    const char* script;
    int asInt;
    unsigned asUnsigned;
    long long asLongLong;
};

// Fractions are cut towards zero, so -2.9 gives -2. Out-of-range values stop at the nearest limit
// instead of wrapping: -5 as unsigned is 0, not 4294967291, and 1e19 as long long is LLONG_MAX.
// Text that is not wholly a number, such as '42px', is NaN and so 0.
TEST_F(Conversions, IntegersTruncateSaturateAndTurnNaNIntoZero) {
    const IntCase cases[] = {
        {"undefined", 0, 0u, 0},
        {"null", 0, 0u, 0},
        {"true", 1, 1u, 1},
        {"2.9", 2, 2u, 2},
        {"-2.9", -2, 0u, -2},
        {"-5", -5, 0u, -5},
        {"3000000000", INT_MAX, 3000000000u, 3000000000ll},
        {"-3000000000", INT_MIN, 0u, -3000000000ll},
        {"5e9", INT_MAX, UINT_MAX, 5000000000ll},
        {"1e19", INT_MAX, UINT_MAX, LLONG_MAX},
        {"-1e19", INT_MIN, 0u, LLONG_MIN},
        {"Infinity", INT_MAX, UINT_MAX, LLONG_MAX},
        {"-Infinity", INT_MIN, 0u, LLONG_MIN},
        {"NaN", 0, 0u, 0},
        {"'42'", 42, 42u, 42},
        {"'42px'", 0, 0u, 0},
        {"({valueOf() { return 7; }})", 7, 7u, 7},
        {"({valueOf() { throw 'inside'; }})", 0, 0u, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.script);
        std::string arg = c.script;
        // None of the expected results is -99 or 99, so a call that never reaches its native
        // function fails instead of passing on the previous case's value.
        g_int = -99;
        g_unsigned = 99;
        g_longLong = -99;
        // The expression is pasted three times, so each call converts a fresh argument. If the
        // throwing valueOf ended the script at the first call, the other two globals would keep
        // their presets.
        eval("takeInt(" + arg + "); takeUnsigned(" + arg + "); takeLongLong(" + arg + ");");
        EXPECT_EQ(g_int, c.asInt);
        EXPECT_EQ(g_unsigned, c.asUnsigned);
        EXPECT_EQ(g_longLong, c.asLongLong);
    }
}

TEST_F(Conversions, FloatsBoolsAndMissingValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // The largest float is about 3.40282347e38. 3.4028235e38 still rounds down to it, while
    // 3.4028235677973366e38 is halfway to 2^128 and the tie goes to infinity.
    const struct {
        const char* script;
        float value;
    } floats[] = {
        {"null", 0.f},
        {"1.5", 1.5f},
        {"0.1", 0.1f},
        {"1e39", inf},
        {"-1e39", -inf},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.4028235677973366e38", inf},
        {"Infinity", inf},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.script);
        eval(std::string("takeFloat(") + c.script + ")");
        EXPECT_EQ(g_float, c.value);
    }
    // Kept out of the table because NaN compares unequal to itself, so EXPECT_EQ could not check
    // it.
    eval("takeFloat(undefined)");
    EXPECT_TRUE(std::isnan(g_float));

    const struct {
        const char* script;
        bool value;
    } bools[] = {{"undefined", false}, {"null", false}, {"''", false}, {"0", false}, {"NaN", false},
                 {"'0'", true},        {"({})", true},  {"-1", true}};
    for (const auto& c : bools) {
        SCOPED_TRACE(c.script);
        // Starting from the opposite value makes a call that writes nothing fail.
        g_bool = !c.value;
        eval(std::string("takeBool(") + c.script + ")");
        EXPECT_EQ(g_bool, c.value);
    }

    // A missing value (a null reference) gives zero, false and no text.
    EXPECT_EQ(__TransferToCpp<int>::ToCpp(nullptr), 0);
    EXPECT_EQ(__TransferToCpp<unsigned int>::ToCpp(nullptr), 0u);
    EXPECT_EQ(__TransferToCpp<long long>::ToCpp(nullptr), 0);
    // A null reference differs from the script's undefined, which gave NaN for a float above.
    EXPECT_EQ(__TransferToCpp<float>::ToCpp(nullptr), 0.f);
    EXPECT_EQ(__TransferToCpp<double>::ToCpp(nullptr), 0.0);
    EXPECT_FALSE(__TransferToCpp<bool>::ToCpp(nullptr));
    EXPECT_EQ(__TransferToCpp<const char*>::ToCpp(nullptr), nullptr);
}

TEST_F(Conversions, StringsTakeTheScriptsStringForm) {
    // The texts follow the script's own String() rules, and the result is UTF-8: U+00E9 takes two
    // bytes and U+4E16 three.
    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"undefined", "undefined"},
        {"null", "null"},
        {"12.5", "12.5"},
        {"1e21", "1e+21"},
        {"[1, 'a']", "1,a"},
        {"({toString() { return 'mine'; }})", "mine"},
        {"'h\\u00e9llo \\u4e16'", "h\xC3\xA9llo \xE4\xB8\x96"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        eval(std::string("takeText(") + c.script + ")");
        EXPECT_EQ(g_textCopy, c.text);
    }

    eval("takeText('')");
    // Empty text must be a pointer to a terminator, since null is what a failed conversion gives.
    // The assertion also guards the read on the next line.
    ASSERT_NE(g_text, nullptr);
    EXPECT_EQ(g_text[0], '\0');

    // A string conversion that throws reaches the native function as null, and the
    // script does not see the exception.
    eval("takeText({toString() { throw 'no text'; }}); var after = 1;");
    EXPECT_EQ(g_text, nullptr);
    EXPECT_EQ(evalNumber("after"), 1);

    // is() looks at the value's type and not at whether it could be converted: 5 has a string form
    // and is still rejected.
    EXPECT_TRUE(__TransferToCpp<char*>::is(eval("'s'")));
    EXPECT_FALSE(__TransferToCpp<char*>::is(eval("5")));
    EXPECT_FALSE(__TransferToCpp<char*>::is(nullptr));
}

TEST_F(Conversions, ResultsBecomeScriptValues) {
    // The values wait in a local array while the loop runs script. JavaScriptCore finds references
    // on the stack, so they survive a collection there; in heap storage they would need
    // protecting.
    struct Case {
        JSValueRef value;
        const char* expected;  // typeof and text
    };
    const char* nullText = nullptr;
    char mutableText[] = "mutable";
    // Doubles hold whole numbers exactly up to 2^53, so 2^53 + 1 arrives as 9007199254740992 and
    // the largest unsigned 64-bit value as 2^64. Null text becomes an empty string, and a
    // std::string ends at its first NUL, so eight characters arrive as "with".
    const Case cases[] = {
        {__TransferToJs<int>::ToJs(-7), "number -7"},
        {__TransferToJs<unsigned int>::ToJs(4000000000u), "number 4000000000"},
        {__TransferToJs<long>::ToJs(-1234567890123l), "number -1234567890123"},
        {__TransferToJs<long long>::ToJs((1ll << 53) + 1), "number 9007199254740992"},
        {__TransferToJs<unsigned long long>::ToJs(18446744073709551615ull), "number 18446744073709552000"},
        {__TransferToJs<float>::ToJs(0.5f), "number 0.5"},
        {__TransferToJs<double>::ToJs(0.1), "number 0.1"},
        {__TransferToJs<bool>::ToJs(true), "boolean true"},
        {__TransferToJs<const char*>::ToJs("t\xC3\xA9xt"), "string t\xC3\xA9xt"},
        {__TransferToJs<const char*>::ToJs(nullText), "string "},
        {__TransferToJs<char*>::ToJs(mutableText), "string mutable"},
        {__TransferToJs<std::string>::ToJs(std::string("with\0nul", 8)), "string with"},
        {ToJSValue(std::string("copied")), "string copied"},
    };
    JSObjectRef global = JSContextGetGlobalObject(m_ctx);
    JSStringHolder name("v");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        JSObjectSetProperty(m_ctx, global, name.get(), c.value, 0, nullptr);
        // The typeof prefix separates the number 0.5 from the string "0.5".
        EXPECT_EQ(evalString("typeof v + ' ' + v"), c.expected);
    }

    // The argument is in milliseconds since 1970, as getTime() returns it.
    JSObjectSetProperty(m_ctx, global, name.get(), __TransferToJs<long long>::ToJsDate(1500000000123ll), 0, nullptr);
    EXPECT_TRUE(evalBool("v instanceof Date && v.getTime() === 1500000000123"));
    JSObjectSetProperty(m_ctx, global, name.get(), __TransferToJs<long>::ToJsDate(0), 0, nullptr);
    EXPECT_EQ(evalString("v.toISOString()"), "1970-01-01T00:00:00.000Z");

    JSObjectSetProperty(m_ctx, global, name.get(), __JsArray<std::string>::ToJsArray({"a", "", "c"}), 0, nullptr);
    EXPECT_EQ(evalString("JSON.stringify(v)"), "[\"a\",\"\",\"c\"]");
    JSObjectSetProperty(m_ctx, global, name.get(), __JsArray<std::string>::ToJsArray({}), 0, nullptr);
    EXPECT_EQ(evalString("Array.isArray(v) + ' ' + v.length"), "true 0");
}

// ---- Free-function callbacks ----

std::string concatText(const char* a, int n) {
    ++g_calls;
    return std::string(a ? a : "<null>") + ":" + std::to_string(n);
}
// Takes and returns the reference itself, so the script must get back the same object, not a copy.
JSValueRef identity(JSValueRef v) { return v; }
void noResult() { ++g_calls; }
const char* nullResult() { return nullptr; }
long long bigResult() { return (1ll << 53) + 1; }

TEST_F(Conversions, GlobalFunctionsNeedTheirArgumentCount) {
    defineFunction("concatText", fn(&concatText));
    defineFunction("identity", fn(&identity));
    defineFunction("noResult", fn(&noResult));
    defineFunction("nullResult", fn(&nullResult));
    defineFunction("bigResult", fn(&bigResult));
    g_calls = 0;

    // Bound without the registry, a function has no name of its own.
    const std::string prefix = std::string("Error: ") + kTooFewArgumentsText + ": the function takes 2 arguments, not ";
    EXPECT_EQ(thrownBy("concatText('a')"), prefix + "1");
    EXPECT_EQ(thrownBy("concatText()"), prefix + "0");
    // The count is checked before the function is entered, so neither refused call ran it.
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(evalString("concatText('a', 2)"), "a:2");
    EXPECT_EQ(evalString("concatText('a', 2, 'ignored')"), "a:2");
    // Surplus arguments are ignored: both complete calls went through.
    EXPECT_EQ(g_calls, 2);

    EXPECT_TRUE(evalBool("var o = {}; identity(o) === o"));
    EXPECT_TRUE(evalBool("noResult() === undefined"));
    EXPECT_TRUE(evalBool("nullResult() === ''"));
    EXPECT_TRUE(evalBool("bigResult() === 9007199254740992"));
}

// ---- The string pool ----

const std::string& longName() {
    static const std::string s(1333, 'x');  // maximum UTF-8 size 1333 * 3 + 1 = 4000
    return s;
}

TEST_F(Conversions, PoolEntriesGrowToTheNeedAndShrinkAfterLargeStrings) {
    // Rewinding first makes every conversion use entry 0. The returned text lives in that entry,
    // so the next convert may overwrite or free it.
    auto convert = [](const std::string& s) {
        resetJsStrBuf();
        JSStringHolder str(s.c_str());
        return JsCharToC(str.get());
    };
    // An entry above 1024 bytes is replaced by one of exactly the next need.
    convert(longName());
    // Beginning with the long string gives entry 0 a known capacity, whatever earlier tests left
    // in the pool.
    ASSERT_GE(JsStrBuff::jsstrbuffs.size(), 1u);
    EXPECT_EQ(JsStrBuff::jsstrbuffs[0].m_nCapacity, 4000);
    convert("abcd");  // 13 bytes
    EXPECT_EQ(JsStrBuff::jsstrbuffs[0].m_nCapacity, 13);
    // Capacity is reserved for the worst case of three bytes per character plus the terminator:
    // "ab" needs 2 * 3 + 1 = 7, which fits in 13, and 13 is under the 1024 limit, so the array
    // stays.
    const char* kept = JsStrBuff::jsstrbuffs[0].m_pData.get();
    EXPECT_EQ(convert("ab"), kept);  // fits: the array is reused
    EXPECT_EQ(JsStrBuff::jsstrbuffs[0].m_nCapacity, 13);

    EXPECT_EQ(std::string(convert(longName())), longName());
    EXPECT_EQ(JsStrBuff::jsstrbuffs[0].m_nCapacity, 4000);
    EXPECT_STREQ(convert("ab"), "ab");
    EXPECT_EQ(JsStrBuff::jsstrbuffs[0].m_nCapacity, 7);

    // Entries of one call are distinct; a rewind hands them out again.
    resetJsStrBuf();
    JSStringHolder a("first"), b("second");
    char* pa = JsCharToC(a.get());
    // Without a rewind between them, the second conversion takes the next entry and leaves pa's
    // text intact.
    char* pb = JsCharToC(b.get());
    EXPECT_NE(pa, pb);
    EXPECT_STREQ(pa, "first");
    EXPECT_STREQ(pb, "second");
    EXPECT_EQ(JsStrBuff::curIdx, 2);
    resetJsStrBuf();
    // Entry 0 already has room for this string, so the address does not change.
    EXPECT_EQ(JsCharToC(a.get()), pa);
    EXPECT_EQ(JsCharToC(static_cast<JSStringRef>(nullptr)), nullptr);
}

std::string g_seen;
// Copies both texts during the call, as the pool entries may be reused once it returns.
void twoTexts(const char* a, const char* b) { g_seen = std::string(a ? a : "<null>") + "|" + (b ? b : "<null>"); }
int textLength(const char* s) { return s ? static_cast<int>(std::string(s).size()) : -1; }

// The second argument's string conversion runs script that calls a native function with
// a string of its own: the first argument's buffer must survive it.
TEST_F(Conversions, NestedNativeCallsKeepTheOuterCallsStrings) {
    defineFunction("twoTexts", fn(&twoTexts));
    defineFunction("textLength", fn(&textLength));
    // 'first' is converted before toString runs. If the nested textLength call rewound the pool to
    // its start, its 25 characters would land in the entry holding 'first'.
    eval("twoTexts('first', {toString() { return 'second' + textLength('a much longer nested text'); }})");
    EXPECT_EQ(g_seen, "first|second25");
    // When the outermost call has returned, the index is back at the start, so entries do not pile
    // up from call to call.
    EXPECT_EQ(JsStrBuff::curIdx, 0);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
