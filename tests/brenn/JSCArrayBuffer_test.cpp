// ArrayBuffers and typed arrays, through the typed-array C interface and through the
// emulation; the same cases on both paths unless a case says otherwise.
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

std::vector<char> pattern(size_t n) {
    std::vector<char> bytes(n);
    // Runs of 0xFF make 32-bit words that are negative as signed integers.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 7 == 0 ? 0xFF : (i * 37 + 11) & 0xFF);
    return bytes;
}

enum class Path { Interface, Emulation };

// A context on one path; the path comes from the parameter or from a fixed subclass.
class TypedArrayContext : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        setTypedArrayAPIVersion(emulated() ? 9.3f : 12.0f);
        if (emulated()) JSContextPrepareTypedArrayAPI(m_ctx);
    }
    void TearDown() override {
        JSCContextTest::TearDown();
        setTypedArrayAPIVersion(12.0f);
    }
    virtual Path path() const = 0;
    bool emulated() const { return path() == Path::Emulation; }

    void setGlobal(const char* name, JSValueRef value) {
        JSStringHolder key(name);
        JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), key.get(), value, 0, nullptr);
    }
    // The bytes extractJSAB hands out for the value of src, or "refused".
    std::string extracted(const std::string& src) {
        JsArrayBufferData data(emulated());
        if (!extractJSAB(eval(src), data)) return "refused";
        return std::string(data.m_pBuffer ? data.m_pBuffer : "", static_cast<size_t>(data.m_nLen));
    }
    // Bytes listed by script, e.g. "1,2,255".
    std::string scriptBytes(const std::string& src) { return evalString("Array.from(new Uint8Array(" + src + ")).join()"); }
};

class TypedArrays : public TypedArrayContext, public testing::WithParamInterface<Path> {
protected:
    Path path() const override { return GetParam(); }
};
class TypedArrayInterface : public TypedArrayContext {
protected:
    Path path() const override { return Path::Interface; }
};
class TypedArrayEmulation : public TypedArrayContext {
protected:
    Path path() const override { return Path::Emulation; }
};

TEST(TypedArrayPath, ChosenFromTheOSVersion) {
    const struct {
        float version;
        bool api;
    } cases[] = {{9.3f, false}, {10.0f, true}, {11.2f, true}, {12.0f, true}, {NAN, false}, {9.99f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        setTypedArrayAPIVersion(c.version);
        EXPECT_EQ(isSupportTypedArrayAPI(), c.api);
        EXPECT_EQ(isSupportTypedArrayAPI(), c.api);  // asked again: the same answer
    }
    setTypedArrayAPIVersion(12.0f);
}

TEST_P(TypedArrays, CreatedBuffersHoldACopyOfTheBytes) {
    for (size_t n : {1u, 3u, 6u, 31u, 32u, 35u, 4096u, 400000u}) {
        SCOPED_TRACE(n);
        auto bytes = std::make_unique<std::vector<char>>(pattern(n));
        JSObjectRef buffer = createJSAB(bytes->data(), static_cast<int>(n));
        std::vector<char> expected = *bytes;
        bytes.reset();  // the caller's bytes go; the buffer keeps its own
        setGlobal("buf", buffer);
        EXPECT_TRUE(evalBool("buf instanceof ArrayBuffer"));
        EXPECT_EQ(evalNumber("buf.byteLength"), static_cast<double>(n));
        EXPECT_EQ(extracted("buf"), std::string(expected.data(), n));
    }
    collectGarbage();  // the engine frees what it owns
}

// An adopted block becomes the buffer's (with the interface, without a copy) and is freed
// by the engine; AddressSanitizer reports a block that leaks or is freed twice.
TEST_P(TypedArrays, AdoptedBlocksBecomeTheBuffersBytes) {
    for (size_t n : {1u, 35u, 400000u}) {
        SCOPED_TRACE(n);
        const std::vector<char> expected = pattern(n);
        char* block = new char[n];
        std::memcpy(block, expected.data(), n);
        JSObjectRef buffer = adoptJSAB(block, static_cast<int>(n));
        setGlobal("buf", buffer);
        EXPECT_TRUE(evalBool("buf instanceof ArrayBuffer"));
        EXPECT_EQ(evalNumber("buf.byteLength"), static_cast<double>(n));
        EXPECT_EQ(extracted("buf"), std::string(expected.data(), n));
        if (!emulated()) {
            JsArrayBufferData data(false);
            ASSERT_TRUE(extractJSAB(buffer, data));
            EXPECT_EQ(data.m_pBuffer, block) << "made over the block itself";
        }
    }
    setGlobal("buf", adoptJSAB(nullptr, 0));
    EXPECT_TRUE(evalBool("buf instanceof ArrayBuffer && buf.byteLength === 0"));
    eval("buf = null");
    collectGarbage();
}

TEST_P(TypedArrays, AlignedBuffersArePaddedWithZeros) {
    const char five[] = {1, 2, 3, 4, 5};
    setGlobal("buf", createJSABAligned(five, 5));
    EXPECT_EQ(scriptBytes("buf"), "1,2,3,4,5,0,0,0");
    const char eight[] = {9, 8, 7, 6, 5, 4, 3, 2};
    setGlobal("buf", createJSABAligned(eight, 8));
    EXPECT_EQ(scriptBytes("buf"), "9,8,7,6,5,4,3,2");
    setGlobal("buf", createJSABAligned(nullptr, 0));
    EXPECT_TRUE(evalBool("buf instanceof ArrayBuffer && buf.byteLength === 0"));
}

TEST_P(TypedArrays, ExtractionTakesExactlyTheViewsWindow) {
    eval("var big = new Uint8Array(64); for (var i = 0; i < 64; ++i) big[i] = i * 3;");
    const std::string tenAt3 = "\x09\x0c\x0f\x12\x15\x18\x1b\x1e\x21\x24";
    const struct {
        const char* src;
        std::string interfaceBytes;
        std::string emulatedBytes;
    } cases[] = {
        {"new Uint8Array(big.buffer, 3, 10)", tenAt3, tenAt3},
        {"new Int8Array(big.buffer, 3, 10)", tenAt3, tenAt3},
        {"new Uint8ClampedArray(big.buffer, 3, 10)", tenAt3, tenAt3},
        {"new Int16Array(big.buffer, 4, 2)", "\x0c\x0f\x12\x15", "\x0c\x0f\x12\x15"},
        {"new Float32Array([1.5])", std::string("\0\0\xc0\x3f", 4), std::string("\0\0\xc0\x3f", 4)},
        {"new Float64Array(big.buffer, 8, 4)", std::string(tenAt3.size(), '\0'), ""},  // replaced below
        // 40 bytes at offset 2: no 32-bit view there, so the emulation refuses.
        {"new Uint8Array(big.buffer, 2, 40)", "", "refused"},
        // Every kind of the C interface but None and ArrayBuffer is a view, BigInt ones
        // too; the emulation does not know them.
        {"new BigInt64Array([-1n])", std::string(8, '\xff'), "refused"},
        {"new BigUint64Array([258n])", std::string("\x02\x01\0\0\0\0\0\0", 8), "refused"},
        // An empty buffer: the interface hands out 0 bytes, the emulation refuses.
        {"new ArrayBuffer(0)", "", "refused"},
        {"5", "refused", "refused"},
        {"'text'", "refused", "refused"},
        {"null", "refused", "refused"},
        {"({byteLength: 8})", "refused", "refused"},
        {"[1, 2, 3]", "refused", "refused"},
        {"new DataView(big.buffer)", "refused", "refused"},
    };
    std::string bytes64;
    for (int i = 0; i < 64; ++i) bytes64.push_back(static_cast<char>(i * 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        std::string expected = emulated() ? c.emulatedBytes : c.interfaceBytes;
        if (std::string(c.src) == "new Float64Array(big.buffer, 8, 4)") expected = bytes64.substr(8, 32);
        if (std::string(c.src) == "new Uint8Array(big.buffer, 2, 40)" && !emulated()) expected = bytes64.substr(2, 40);
        EXPECT_EQ(extracted(c.src), expected);
    }
}

TEST_F(TypedArrayInterface, HandsOutTheEnginesBytesWithoutACopy) {
    eval("var whole = new ArrayBuffer(64); var view = new Uint8Array(whole, 3, 10);");
    JsArrayBufferData all(false), window(false);
    ASSERT_TRUE(extractJSAB(eval("whole"), all));
    ASSERT_TRUE(extractJSAB(eval("view"), window));
    EXPECT_EQ(window.m_pBuffer, all.m_pBuffer + 3);
    EXPECT_EQ(window.m_nLen, 10);
    window.m_pBuffer[0] = 42;  // the script sees it: the same memory
    EXPECT_EQ(evalNumber("view[0]"), 42);
}

// Objects that pretend to be views, or a subarray the script replaced, hand the append
// function more values than the destination holds: nothing is written past its end.
TEST_F(TypedArrayEmulation, ScriptTricksCannotWritePastTheDestination) {
    EXPECT_EQ(extracted("({__ejTypedArrayType: 3, byteLength: 32, length: 100000})"), std::string(32, '\0'));
    eval("var original = Int32Array.prototype.subarray;"
         "Int32Array.prototype.subarray = function() { return new Int32Array(100000).fill(-1); };");
    std::string read = extracted("new Uint8Array(70000)");
    EXPECT_EQ(read.size(), 70000u);
    EXPECT_EQ(read.substr(0, 4), std::string(4, '\xff'));
    eval("Int32Array.prototype.subarray = original;");
}

TEST_F(TypedArrayEmulation, ReadsSurviveTheLossOfFunctionPrototypeApply) {
    eval("delete Function.prototype.apply;");
    eval("(function() { var junk = []; for (var i = 0; i < 10000; ++i) junk.push({i: i}); })()");
    collectGarbage();
    std::vector<char> bytes = pattern(64);
    setGlobal("buf", createJSAB(bytes.data(), 64));
    EXPECT_EQ(extracted("buf"), std::string(bytes.data(), 64));
}

TEST_F(TypedArrayEmulation, MakesViewsAndWritesInPlace) {
    for (int code = kEJInt8Array; code <= kEJArrayBuffer; ++code) {
        SCOPED_TRACE(ConstructorNames[code]);
        setGlobal("made", JSObjectMakeTypedArrayEJ(m_ctx, code, 3));
        EXPECT_TRUE(evalBool(std::string("made instanceof ") + ConstructorNames[code]));
        EXPECT_EQ(evalNumber("made.__ejTypedArrayType"), code);
        EXPECT_EQ(evalString("Array.from(new Uint8Array(made.buffer || made)).every(function(b) { return b === 0; })"),
                  "true");
    }
    EXPECT_EQ(JSObjectMakeTypedArrayEJ(m_ctx, 0, 3), nullptr);
    EXPECT_EQ(JSObjectMakeTypedArrayEJ(m_ctx, 11, 3), nullptr);
    EXPECT_EQ(JSObjectMakeTypedArrayEJ(m_ctx, kEJUint8Array, -1), nullptr);
    // The tags are hidden and fixed.
    EXPECT_EQ(evalString("Object.keys(Int32Array.prototype).indexOf('__ejTypedArrayType')"), "-1");
    eval("Int32Array.prototype.__ejTypedArrayType = 4;");
    EXPECT_EQ(evalNumber("new Int32Array(1).__ejTypedArrayType"), 3);

    // Writes: whole words through the 32-bit view, the rest byte by byte.
    const char six[] = {1, 2, 3, 4, 5, 6};
    eval("var target = new Uint8Array(8);");
    JSObjectSetTypedArrayData(m_ctx, JSValueToObject(m_ctx, eval("target"), nullptr), six, 6);
    EXPECT_EQ(scriptBytes("target"), "1,2,3,4,5,6,0,0");
    eval("var small = new Uint8Array(new ArrayBuffer(8), 4, 4);");
    JSObjectSetTypedArrayData(m_ctx, JSValueToObject(m_ctx, eval("small"), nullptr), six, 3);
    EXPECT_EQ(scriptBytes("small.buffer"), "0,0,0,0,1,2,3,0");
    // Too many bytes for the object: the word that fits is written, the view for the
    // rest is refused and nothing more is.
    eval("var tiny = new Uint8Array(4);");
    JSObjectSetTypedArrayData(m_ctx, JSValueToObject(m_ctx, eval("tiny"), nullptr), six, 6);
    EXPECT_EQ(scriptBytes("tiny"), "1,2,3,4");
    // Three bytes into a two-byte array: it is its own 8-bit view, and the element past
    // its end is ignored.
    eval("var two = new Uint8Array(2);");
    JSObjectSetTypedArrayData(m_ctx, JSValueToObject(m_ctx, eval("two"), nullptr), six, 3);
    EXPECT_EQ(scriptBytes("two"), "1,2");

    // Reading into the caller's memory: within capacity only.
    char guard[40];
    std::memset(guard, 'g', sizeof guard);
    JSObjectRef block = JSValueToObject(m_ctx, eval("new Uint8Array(36).fill(7)"), nullptr);
    EXPECT_FALSE(JSObjectGetTypedArrayDataNoAlloc(m_ctx, block, guard, 35));
    EXPECT_EQ(std::string(guard, 40), std::string(40, 'g'));
    EXPECT_TRUE(JSObjectGetTypedArrayDataNoAlloc(m_ctx, block, guard, 36));
    EXPECT_EQ(std::string(guard, 40), std::string(36, '\x07') + "gggg");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, TypedArrays, testing::Values(Path::Interface, Path::Emulation),
                         [](const testing::TestParamInfo<Path>& info) {
                             return info.param == Path::Interface ? std::string("Interface") : std::string("Emulation");
                         });

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
