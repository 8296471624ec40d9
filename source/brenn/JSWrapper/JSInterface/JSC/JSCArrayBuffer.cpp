#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"

#include <JavaScriptCore/JSTypedArray.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"
#include "platform/CToObjectC.h"

namespace omsa {

namespace {

// Decided once (before the script thread starts) and only read afterwards.
std::atomic<bool> isInited{false};
std::atomic<bool> isSupported{false};

void deallocator(void* bytes, void*) { delete[] static_cast<char*>(bytes); }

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
    if (!isInited) setTypedArrayAPIVersion(CToObjectCGetDeviceSystemVersion());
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

}  // namespace omsa
