// The script's shared areas: buffers of every kind a script can make (fixed, resizable,
// views of either, WebAssembly memory, shared or not) named as the command area and the
// data area, then filled, resized, transferred and grown while the engine takes the
// command area's records and writes motion readings into the data area. The input is a
// run of operations, each a byte and its arguments. An area the engine keeps must stay
// readable and writable through the pointer it took: a kept buffer that shrank under it
// would be read or written past its end (the sanitizer's report, or a fault).
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "brenn/JCInputEvent.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

namespace {

constexpr int kSlots = 4;
constexpr int kMaxOperations = 64;

// The script context, made once, with the runtime whose areas are named: no thread is
// started, the calls run on this one as on the script thread.
struct Script {
    Script() {
        omsa::setTypedArrayAPIVersion(12.0f);
        omsa::__TlsData::SetCurContext(ctx);
        omsa::takeJSABChecks(ctx);
        runtime.bindToCallingThread();
        run("var B = [], M = [];");
    }
    // At the exit: the context goes, and with it every buffer of the runs.
    ~Script() {
        release(runtime);
        omsa::dropJSABChecks();
        omsa::__TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(ctx);
    }
    // Nothing named, nothing kept.
    static void release(omsa::JCScriptRuntime& rt) { rt.releaseSharedAreas(); }
    // Runs the text at global scope; what it throws is dropped.
    JSValueRef run(const std::string& text) {
        omsa::JSStringHolder source(text.c_str());
        return JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 1, nullptr);
    }
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    omsa::JCScriptRuntime runtime;
};

// The text that makes slot k's buffer of kind `kind`, `size` bytes (and room to grow).
std::string makeBuffer(int k, int kind, unsigned size, unsigned offset) {
    const std::string n = std::to_string(size), max = std::to_string(size * 2 + 64), o = std::to_string(offset & ~3u);
    const std::string slot = "B[" + std::to_string(k) + "]";
    switch (kind) {
        case 0: return slot + " = new ArrayBuffer(" + n + ");";
        case 1: return slot + " = new ArrayBuffer(" + n + ", {maxByteLength: " + max + "});";
        case 2: return slot + " = new Int32Array(new ArrayBuffer(" + n + ", {maxByteLength: " + max + "}), " + o + ");";
        case 3: return slot + " = new Uint8Array(new ArrayBuffer(" + n + " + " + o + "), " + o + ", " + n + ");";
        case 4:
            return "M[" + std::to_string(k) + "] = new WebAssembly.Memory({initial: 1, maximum: 3}); " + slot +
                   " = new Int32Array(M[" + std::to_string(k) + "].buffer);";
        default:
            return "M[" + std::to_string(k) + "] = new WebAssembly.Memory({initial: 1, maximum: 3, shared: true}); " +
                   slot + " = M[" + std::to_string(k) + "].buffer;";
    }
}

JSValueRef slotValue(Script& script, int k) { return script.run("B[" + std::to_string(k) + "]"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    static Script script;
    omsa::JCScriptRuntime& rt = script.runtime;
    omsa_fuzz::FuzzInput input(data, size);
    for (int op = 0; op < kMaxOperations && !input.done(); ++op) {
        const uint8_t code = input.byte();
        const int k = input.byte() % kSlots;
        const std::string slot = "B[" + std::to_string(k) + "]";
        switch (code % 10) {
            case 0: {
                const int kind = input.byte() % 6;
                const unsigned bytes = input.u32() % 65536;
                script.run(makeBuffer(k, kind, bytes, input.byte()));
                break;
            }
            case 1: rt.setCmdBuffer(slotValue(script, k)); break;
            case 2: rt.setBuffer(slotValue(script, k)); break;
            case 3: {
                // The fill position, then records of the input's words after it.
                const std::string at = std::to_string(input.u32());
                const std::string word = std::to_string(static_cast<int32_t>(input.u32()));
                script.run("(function (b) { var v = new Int32Array(b.buffer || b, b.byteOffset || 0, (b.byteLength >> 2));"
                           " if (v.length) { v[0] = " + at + "; for (var i = 1; i < v.length && i < 64; i++) v[i] = " +
                           word + "; } })(" + slot + ");");
                break;
            }
            case 4: {
                const std::string to = std::to_string(input.u32() % 131072);
                script.run("(function (b) { (b.buffer || b).resize(" + to + "); })(" + slot + ");");
                break;
            }
            case 5: script.run(slot + " = " + slot + ".transfer();"); break;
            case 6: script.run("M[" + std::to_string(k) + "].grow(1);"); break;
            case 7: {
                const unsigned before = rt.renderCmdBuffer().m_nDataSize;
                rt.flushSharedCmdBuffer();
                const unsigned added = rt.renderCmdBuffer().m_nDataSize - before;
                check(added <= static_cast<unsigned>(rt.sharedAreas().cmdSize), "a flush takes no more than the area");
                rt.rewindCmdBuffers();
                break;
            }
            case 8: {
                omsa::DeviceMotionEvent e{};
                std::strcpy(e.name, "devicemotion");
                e.accelerationX = static_cast<float>(input.byte());
                omsa::JSInput::getInstance()->onDeviceMotionCallJSFunction(e);
                break;
            }
            default: JSGarbageCollect(script.ctx); break;
        }
    }
    // Every input starts alike: no area named, no buffer kept.
    Script::release(rt);
    script.run("B = []; M = [];");
    JSGarbageCollect(script.ctx);
    return 0;
}
