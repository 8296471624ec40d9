#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"

#include <JavaScriptCore/JSTypedArray.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

#include "brenn/JCDeviceQueries.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"

namespace omsa {

namespace {

// Decided once (before the script thread starts) and only read afterwards.
std::atomic<bool> isInited{false};
std::atomic<bool> isSupported{false};

void deallocator(void* bytes, void*) { delete[] static_cast<char*>(bytes); }

constexpr const char* kResizableGetter = "Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'resizable').get";

// The getter taken by takeJSABChecks, with the context it came from (protected in it).
thread_local JSGlobalContextRef tls_checkContext = nullptr;
thread_local JSObjectRef tls_resizableGetter = nullptr;

JSObjectRef resizableGetterOf(JSGlobalContextRef ctx) {
    JSStringHolder source(kResizableGetter);
    JSValueRef exception = nullptr;
    JSValueRef getter = JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 1, &exception);
    if (exception || getter == nullptr || !JSValueIsObject(ctx, getter)) return nullptr;
    return JSValueToObject(ctx, getter, nullptr);
}

// The getter's answer for buffer: 1 resizable, 0 fixed, -1 thrown (no plain ArrayBuffer).
int askResizable(JSContextRef ctx, JSObjectRef buffer) {
    auto ask = [&](JSObjectRef getter) {
        if (getter == nullptr) return -1;
        JSValueRef exception = nullptr;
        JSValueRef answer = JSObjectCallAsFunction(ctx, getter, buffer, 0, nullptr, &exception);
        if (exception || answer == nullptr) return -1;
        return JSValueToBoolean(ctx, answer) ? 1 : 0;
    };
    if (tls_resizableGetter != nullptr && tls_checkContext == JSContextGetGlobalContext(ctx)) {
        return ask(tls_resizableGetter);
    }
    // A context no script has run in yet, in the same group, so that the getter may be
    // called on this context's buffer.
    JSGlobalContextRef fresh = JSGlobalContextCreateInGroup(JSContextGetGroup(ctx), nullptr);
    const int answer = ask(resizableGetterOf(fresh));
    JSGlobalContextRelease(fresh);
    return answer;
}

// An ArrayBuffer that takes over copy (length bytes): the engine frees it through the
// deallocator when it collects the buffer.
JSObjectRef adoptIntoArrayBuffer(JSContextRef ctx, char* copy, int length) {
    JSValueRef exception = nullptr;
    return JSObjectMakeArrayBufferWithBytesNoCopy(ctx, copy, static_cast<size_t>(length), &deallocator, copy, &exception);
}

}  // namespace

void JsArrayBufferData::free() {
    if (m_bOwns) delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nLen = 0;
}

void setTypedArrayAPIVersion(float osVersion) {
    isSupported = osVersion >= 10.0f;  // false for NaN
    isInited = true;
}

bool isSupportTypedArrayAPI() {
    if (!isInited) setTypedArrayAPIVersion(deviceSystemVersion());
    return isSupported;
}

JSObjectRef createJSAB(const char* bytes, int length) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (isSupportTypedArrayAPI()) {
        char* copy = new char[static_cast<size_t>(length)];
        if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
        return adoptIntoArrayBuffer(ctx, copy, length);
    }
    JSObjectRef buffer = JSObjectMakeTypedArrayEJ(ctx, kEJArrayBuffer, length);
    JSObjectSetTypedArrayData(ctx, buffer, bytes, length);
    return buffer;
}

JSObjectRef adoptJSAB(char* bytes, int length) {
    std::unique_ptr<char[]> owned(bytes != nullptr ? bytes : new char[1]);
    if (!isSupportTypedArrayAPI()) return createJSAB(owned.get(), length);
    return adoptIntoArrayBuffer(__TlsData::GetCurContext(), owned.release(), length);
}

JSObjectRef createJSABAligned(const char* bytes, int length) {
    JSContextRef ctx = __TlsData::GetCurContext();
    int padded = (length + 3) & ~3;
    auto copy = std::make_unique<char[]>(static_cast<size_t>(padded));  // zeroed
    if (length > 0) std::memcpy(copy.get(), bytes, static_cast<size_t>(length));
    if (isSupportTypedArrayAPI()) return adoptIntoArrayBuffer(ctx, copy.release(), padded);
    JSObjectRef buffer = JSObjectMakeTypedArrayEJ(ctx, kEJArrayBuffer, padded);
    JSObjectSetTypedArrayData(ctx, buffer, copy.get(), padded);
    return buffer;
}

bool extractJSAB(JSValueRef value, JsArrayBufferData& data) {
    data.free();
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx || !JSValueIsObject(ctx, value)) return false;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    if (!object) return false;
    if (!isSupportTypedArrayAPI()) return JSObjectGetTypedArrayData(ctx, object, data.m_pBuffer, data.m_nLen);

    JSValueRef exception = nullptr;
    JSTypedArrayType type = JSValueGetTypedArrayType(ctx, object, &exception);
    if (exception || type == kJSTypedArrayTypeNone) return false;
    char* bytes;
    size_t length;
    if (type == kJSTypedArrayTypeArrayBuffer) {
        bytes = static_cast<char*>(JSObjectGetArrayBufferBytesPtr(ctx, object, &exception));
        length = JSObjectGetArrayBufferByteLength(ctx, object, &exception);
    } else {
        // Every other kind is a view (BigInt arrays included): hand out exactly its window.
        bytes = static_cast<char*>(JSObjectGetTypedArrayBytesPtr(ctx, object, &exception));
        size_t offset = JSObjectGetTypedArrayByteOffset(ctx, object, &exception);
        length = JSObjectGetTypedArrayByteLength(ctx, object, &exception);
        if (bytes) bytes += offset;
    }
    // The record's length is a signed 32-bit count: a larger buffer cannot be handed out.
    if (exception || length > static_cast<size_t>(INT_MAX)) return false;
    data.m_pBuffer = bytes;
    data.m_nLen = static_cast<int>(length);
    return true;
}

const char* unkeepableJSAB(JSValueRef value) {
    // The emulation copies the bytes at every use: nothing is kept.
    if (!isSupportTypedArrayAPI()) return nullptr;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx || !JSValueIsObject(ctx, value)) return nullptr;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    JSValueRef exception = nullptr;
    const JSTypedArrayType type = JSValueGetTypedArrayType(ctx, object, &exception);
    if (exception || type == kJSTypedArrayTypeNone) return nullptr;
    JSObjectRef buffer = type == kJSTypedArrayTypeArrayBuffer ? object : JSObjectGetTypedArrayBuffer(ctx, object, &exception);
    if (exception || buffer == nullptr) return "is WebAssembly memory";
    // The engine hands out no bytes of WebAssembly memory (shared or not).
    if (JSObjectGetArrayBufferBytesPtr(ctx, buffer, &exception) == nullptr && exception) return "is WebAssembly memory";
    switch (askResizable(ctx, buffer)) {
        case 0: return nullptr;
        case 1: return "is resizable";
        default: return "is shared";
    }
}

void takeJSABChecks(JSGlobalContextRef ctx) {
    dropJSABChecks();
    JSObjectRef getter = resizableGetterOf(ctx);
    if (getter == nullptr) return;
    JSValueProtect(ctx, getter);
    tls_checkContext = ctx;
    tls_resizableGetter = getter;
}

void dropJSABChecks() {
    if (tls_resizableGetter != nullptr) JSValueUnprotect(tls_checkContext, tls_resizableGetter);
    tls_checkContext = nullptr;
    tls_resizableGetter = nullptr;
}

}  // namespace omsa
