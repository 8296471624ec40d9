#pragma once
// Byte blocks between native code and scripts: native bytes become new ArrayBuffers
// (createJSAB, createJSABAligned) and the bytes of any ArrayBuffer or typed array are
// handed to native code (extractJSAB).
//
// Two ways of doing it, chosen once per process from the device's OS version:
// - 10.0 and above: JavaScriptCore's typed-array C interface. ArrayBuffers are made over
//   native memory without a copy, and a typed array's bytes are read in place.
// - below: the emulation of JSCTypedArrayEJ.h, which copies every byte through script
//   views, four bytes per script value.
// Script thread only, in the thread's current context.
#include <JavaScriptCore/JavaScript.h>

namespace omsa {

// The bytes taken from a script buffer. With the C interface they are the engine's own
// (valid while the script object lives; owns must be false); with the emulation they
// are a fresh copy that the record frees (owns true).
class JsArrayBufferData {
public:
    explicit JsArrayBufferData(bool owns) : m_bOwns(owns) {}
    ~JsArrayBufferData() { free(); }
    JsArrayBufferData(const JsArrayBufferData&) = delete;
    JsArrayBufferData& operator=(const JsArrayBufferData&) = delete;

    // Frees owned bytes; the record is empty afterwards.
    void free();

    char* m_pBuffer = nullptr;
    int m_nLen = 0;
    bool m_bOwns;
};

// Whether the typed-array C interface is used. The first call decides from the platform's
// OS version (deviceSystemVersion, JCDeviceQueries.h) unless setTypedArrayAPIVersion came first.
bool isSupportTypedArrayAPI();
// Decides the path from an OS version: the C interface from 10.0 on, the emulation below
// (and for a version that is not a number). The engine decides once, before the script
// thread starts; tests and benchmarks call it to pick a path.
void setTypedArrayAPIVersion(float osVersion);

// A new ArrayBuffer holding a copy of length bytes; the caller keeps its bytes.
JSObjectRef createJSAB(const char* bytes, int length);
// The same with the length raised to the next multiple of 4, the added bytes zero.
JSObjectRef createJSABAligned(const char* bytes, int length);
// A new ArrayBuffer that takes over length bytes (array new, null for none): with the C
// interface it is made over them without a copy and the engine frees them with it; with
// the emulation they are copied into it and freed at once.
JSObjectRef adoptJSAB(char* bytes, int length);
// Fills data with the bytes of an ArrayBuffer or typed array (only the view's window for
// a typed array); false for any other value.
bool extractJSAB(JSValueRef value, JsArrayBufferData& data);

// Native code that keeps a buffer's bytes past the call that hands it over (the shared
// command and data areas) reads and writes them later through the pointer taken then, so
// the buffer's length must never change: null when the buffer of an ArrayBuffer or typed
// array is fixed, else why it is not ("is resizable", "is shared", "is WebAssembly
// memory"). A resizable buffer shrinks under the pointer; WebAssembly memory is detached
// when it grows. Taking the bytes pins a plain buffer, so transfer() copies it and the
// kept pointer stays good. Call after extractJSAB accepted the value.
const char* unkeepableJSAB(JSValueRef value);
// The check above asks the buffer through the original getter of
// ArrayBuffer.prototype.resizable, which scripts may replace: the script thread takes it
// from its context before any script runs, and drops it before the context is released.
// Without it (another context) the check takes the getter from a fresh context each time.
void takeJSABChecks(JSGlobalContextRef ctx);
void dropJSABChecks();

}  // namespace omsa
