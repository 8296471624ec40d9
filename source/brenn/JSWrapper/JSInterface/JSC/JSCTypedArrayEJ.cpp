/*
 * Moves bytes between native memory and script buffers by calling the script's own typed-array
 * constructors and methods. JSContextPrepareTypedArrayAPI has to run first in a context: without
 * its tags no object has a kind, and without its state object a read of 32 or more bytes fails.
 * Both read functions take the length from byteLengthOf and pass it to readBytes, which publishes
 * the destination in the context's AppendState; AppendDataCallback, called back through apply,
 * fills it from there. Writes need the tags but not the state, because they go through "set" and
 * single element stores.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"

namespace omsa {

// The kind code is the index, so the order must match _JSTypedArrayType: code 3 has to find
// "Int32Array".
const char* const ConstructorNames[11] = {nullptr,          "Int8Array",   "Int16Array",   "Int32Array",
                                          "Uint8Array",     "Uint8ClampedArray", "Uint16Array", "Uint32Array",
                                          "Float32Array",   "Float64Array", "ArrayBuffer"};

namespace {

constexpr const char* kTypeTag = "__ejTypedArrayType";
constexpr const char* kStateName = "__ejTypedArrayState";
// The most elements one apply call hands to the append function.
constexpr int kChunk = 16384;
// Below this many bytes everything is read through the 8-bit view.
constexpr int kWordReadFrom = 32;
// Read-only also stops a plain assignment on an instance from shadowing the inherited tag.
// Non-deletable matters for the state object, which is kept alive by its property on the global
// object.
constexpr JSPropertyAttributes kHidden =
    kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;

// The shared state of reads in one context, behind the state object. The append
// function and apply stay protected for the life of the context: the record is native
// memory that the collector does not see.
struct AppendState {
    // Where the next value goes, and the end of the destination (null outside a read).
    char* m_pWritePos = nullptr;
    char* m_pWriteEnd = nullptr;
    // Serves as the this of apply, so apply calls it with the state object as its own this.
    JSObjectRef m_pAppendFunc = nullptr;
    JSObjectRef m_pApply = nullptr;
};

// Primitives give null here; JSValueToObject alone would wrap a number or string in a new object.
JSObjectRef toObject(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObject(ctx, value)) return nullptr;
    return JSValueToObject(ctx, value, nullptr);
}

// A missing value and a throwing conversion both become NaN, which fails the range checks of the
// callers.
double numberOf(JSContextRef ctx, JSValueRef value) {
    if (!value) return NAN;
    JSValueRef exception = nullptr;
    double d = JSValueToNumber(ctx, value, &exception);
    return exception ? NAN : d;
}

// The object's kind: its inherited "__ejTypedArrayType", 0 without one.
int kindOf(JSContextRef ctx, JSObjectRef object) {
    double code = numberOf(ctx, GetPropertyNamed(ctx, object, kTypeTag));
    // The range test is negated so that NaN, the result for an object without the tag, is rejected
    // as well. A DataView ends up here too, since its prototype is not among the ten tagged ones.
    // A fraction such as 3.5 fails the trunc test.
    if (!(code >= 1.0 && code <= 10.0) || code != std::trunc(code)) return kEJTypeNone;
    return static_cast<int>(code);
}

JSObjectRef construct(JSContextRef ctx, int code, size_t argc, const JSValueRef* argv) {
    JSObjectRef constructor = GetConstructor(ctx, code);
    if (!constructor) return nullptr;
    JSValueRef exception = nullptr;
    JSObjectRef made = JSObjectCallAsConstructor(ctx, constructor, argc, argv, &exception);
    return exception ? nullptr : made;
}

JSValueRef callMethod(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc, const JSValueRef* argv) {
    if (!function) return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, function, thisObject, argc, argv, &exception);
    return exception ? nullptr : result;
}

// The byte length of a buffer or typed array as a signed 32-bit count; -1 when it has no
// kind, no usable "byteLength" or one above the signed 32-bit range.
int byteLengthOf(JSContextRef ctx, JSObjectRef object) {
    if (!object || kindOf(ctx, object) == kEJTypeNone) return -1;
    double n = numberOf(ctx, GetPropertyNamed(ctx, object, "byteLength"));
    if (!(n >= 0 && n <= INT_MAX) || n != std::trunc(n)) return -1;
    return static_cast<int>(n);
}

// Reads the object's n bytes into destination: whole words through a 32-bit view and the
// append function (n of 32 or more), the rest through an 8-bit view.
bool readBytes(JSContextRef ctx, JSObjectRef object, char* destination, int n) {
    // 35 bytes give 8 words and a tail of 3; 30 bytes give no words and a tail of 30, so the
    // append state is not needed at all.
    int words = n >= kWordReadFrom ? n / 4 : 0;
    int tail = n - words * 4;
    if (words > 0) {
        // Int32Array demands a byte offset that is a multiple of 4. A 40-byte Uint8Array starting
        // at byte 2 of its buffer is therefore refused, and the whole read fails before anything
        // is written.
        JSObjectRef view = GetView(ctx, object, kEJInt32Array, words);
        if (!view) return false;
        JSObjectRef stateObject = toObject(ctx, GetPropertyNamed(ctx, JSContextGetGlobalObject(ctx), kStateName));
        auto* state = stateObject ? static_cast<AppendState*>(JSObjectGetPrivate(stateObject)) : nullptr;
        if (!state) return false;
        // The append function writes only between these two pointers, so they must be set before
        // apply runs and cleared afterwards; a call from script at another time finds a null
        // position and stores nothing.
        state->m_pWritePos = destination;
        state->m_pWriteEnd = destination + static_cast<size_t>(words) * 4;
        if (words < kChunk) {
            // Equivalent to append.apply(stateObject, view): each element of the view arrives as
            // one argument of AppendDataCallback.
            const JSValueRef args[] = {stateObject, view};
            callMethod(ctx, state->m_pApply, state->m_pAppendFunc, 2, args);
        } else {
            // Splitting bounds the argument count of a single call. 40000 words go as 0 to 16384,
            // 16384 to 32768 and 32768 to 40000; subarray shares the buffer, so no elements are
            // copied for it.
            JSObjectRef subarray = toObject(ctx, GetPropertyNamed(ctx, view, "subarray"));
            for (int off = 0; off < words; off += kChunk) {
                const JSValueRef range[] = {JSValueMakeNumber(ctx, off),
                                            JSValueMakeNumber(ctx, std::min(off + kChunk, words))};
                JSValueRef chunk = callMethod(ctx, subarray, view, 2, range);
                if (!chunk) continue;
                const JSValueRef args[] = {stateObject, chunk};
                callMethod(ctx, state->m_pApply, state->m_pAppendFunc, 2, args);
            }
        }
        state->m_pWritePos = nullptr;
        state->m_pWriteEnd = nullptr;
    }
    if (tail > 0) {
        // The view spans all n bytes, not just the tail, so index is the same offset in the view
        // and in destination: for 35 bytes, 32 to 34.
        JSObjectRef bytesView = GetView(ctx, object, kEJUint8Array, n);
        if (!bytesView) return false;
        for (int i = 0; i < tail; ++i) {
            unsigned index = static_cast<unsigned>(words * 4 + i);
            JSValueRef element = JSObjectGetPropertyAtIndex(ctx, bytesView, index, nullptr);
            destination[index] = static_cast<char>(__TransferToCpp<int>::ToCpp(element) & 0xFF);
        }
    }
    return true;
}

}  // namespace

JSObjectRef GetConstructor(JSContextRef ctx, int code) {
    if (code < kEJInt8Array || code > kEJArrayBuffer) return nullptr;
    return toObject(ctx, GetPropertyNamed(ctx, JSContextGetGlobalObject(ctx), ConstructorNames[code]));
}

JSValueRef GetPropertyNamed(JSContextRef ctx, JSObjectRef object, const char* name) {
    // Accepting a null object lets callers chain lookups and test only the final result.
    if (!object) return nullptr;
    JSStringHolder key(name);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(ctx, object, key.get(), &exception);
    return exception ? nullptr : value;
}

JSObjectRef GetView(JSContextRef ctx, JSObjectRef object, int code, int count) {
    int kind = kindOf(ctx, object);
    if (kind == kEJTypeNone) return nullptr;
    // The object comes back whole, whatever count says; count applies only to views constructed
    // below.
    if (kind == code) return object;
    if (kind == kEJArrayBuffer) {
        const JSValueRef args[] = {object, JSValueMakeNumber(ctx, 0), JSValueMakeNumber(ctx, count)};
        return construct(ctx, code, 3, args);
    }
    JSValueRef buffer = GetPropertyNamed(ctx, object, "buffer");
    JSValueRef offset = GetPropertyNamed(ctx, object, "byteOffset");
    if (!buffer || !offset) return nullptr;
    // Starting at byteOffset keeps the view on the object's own first byte: a 40-byte Uint8Array
    // at offset 8 becomes Int32Array(buffer, 8, 10).
    const JSValueRef args[] = {buffer, offset, JSValueMakeNumber(ctx, count)};
    return construct(ctx, code, 3, args);
}

JSObjectRef JSObjectMakeTypedArrayEJ(JSContextRef ctx, int code, int count) {
    if (code < kEJInt8Array || code > kEJArrayBuffer) return nullptr;
    const JSValueRef args[] = {JSValueMakeNumber(ctx, count)};
    return construct(ctx, code, 1, args);
}

bool JSObjectGetTypedArrayData(JSContextRef ctx, JSObjectRef object, char*& bytes, int& length) {
    int n = byteLengthOf(ctx, object);
    // Returns with bytes and length untouched, unlike a failed read below, which sets them to null
    // and 0.
    if (n <= 0) return false;
    // Zero-filled, so that a view that hands over fewer values than it should leaves
    // zeros, never stale heap bytes.
    char* copy = new char[static_cast<size_t>(n)]();
    if (!readBytes(ctx, object, copy, n)) {
        delete[] copy;
        bytes = nullptr;
        length = 0;
        return false;
    }
    bytes = copy;
    length = n;
    return true;
}

bool JSObjectGetTypedArrayDataNoAlloc(JSContextRef ctx, JSObjectRef object, char* destination, int capacity) {
    int n = byteLengthOf(ctx, object);
    if (n <= 0 || n > capacity || !destination) return false;
    // A false from here can follow a partial copy, when the words were read but the byte view for
    // the tail was refused.
    return readBytes(ctx, object, destination, n);
}

void JSObjectSetTypedArrayData(JSContextRef ctx, JSObjectRef object, const char* bytes, int length) {
    if (!object || !bytes || length <= 0) return;
    // A length of 10 gives two words and a tail made of bytes 8 and 9.
    int words = length / 4;
    int tail = length % 4;
    if (words > 0) {
        JSObjectRef view = GetView(ctx, object, kEJInt32Array, words);
        if (!view) return;
        std::vector<JSValueRef> numbers(static_cast<size_t>(words));
        for (int i = 0; i < words; ++i) {
            int32_t word;
            // memcpy because bytes may have any alignment; the word keeps native byte order, as
            // Int32Array does, so the bytes land in the buffer unchanged.
            std::memcpy(&word, bytes + static_cast<size_t>(i) * 4, sizeof word);
            numbers[static_cast<size_t>(i)] = JSValueMakeNumber(ctx, word);
        }
        JSValueRef exception = nullptr;
        JSObjectRef array = JSObjectMakeArray(ctx, numbers.size(), numbers.data(), &exception);
        if (exception || !array) return;
        const JSValueRef args[] = {array};
        // Without an offset argument "set" starts at element 0, so the words cover the first words
        // * 4 bytes.
        callMethod(ctx, toObject(ctx, GetPropertyNamed(ctx, view, "set")), view, 1, args);
    }
    if (tail > 0) {
        JSObjectRef bytesView = GetView(ctx, object, kEJUint8Array, length);
        if (!bytesView) return;
        for (int i = 0; i < tail; ++i) {
            unsigned index = static_cast<unsigned>(words * 4 + i);
            // The cast to unsigned char stores the byte 0xFF as 255 rather than as -1.
            JSObjectSetPropertyAtIndex(ctx, bytesView, index,
                                       JSValueMakeNumber(ctx, static_cast<unsigned char>(bytes[index])), nullptr);
        }
    }
}

JSValueRef AppendDataCallback(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,
                              const JSValueRef arguments[], JSValueRef*) {
    auto* state = thisObject ? static_cast<AppendState*>(JSObjectGetPrivate(thisObject)) : nullptr;
    if (state && state->m_pWritePos) {
        // Room for a full word is checked before each store, so surplus arguments are dropped
        // instead of overrunning the destination.
        for (size_t i = 0; i < argumentCount && state->m_pWriteEnd - state->m_pWritePos >= 4; ++i) {
            int32_t word = __TransferToCpp<int>::ToCpp(arguments[i]);
            std::memcpy(state->m_pWritePos, &word, sizeof word);
            // The position stays in the state between calls, which is how successive chunks line
            // up one after another.
            state->m_pWritePos += 4;
        }
    }
    return JSValueMakeNumber(ctx, static_cast<double>(argumentCount));
}

// The two protected functions are not released here, because a finalizer must not call engine
// functions that need a context.
void FinalizeAppendDataCallbackState(JSObjectRef object) { delete static_cast<AppendState*>(JSObjectGetPrivate(object)); }

void JSContextPrepareTypedArrayAPI(JSContextRef ctx) {
    for (int code = kEJInt8Array; code <= kEJArrayBuffer; ++code) {
        JSObjectRef prototype = toObject(ctx, GetPropertyNamed(ctx, GetConstructor(ctx, code), "prototype"));
        // An engine that lacks one of the constructors leaves that kind untagged, and the
        // remaining ones still work.
        if (!prototype) continue;
        JSStringHolder tag(kTypeTag);
        JSValueRef exception = nullptr;
        JSObjectSetProperty(ctx, prototype, tag.get(), JSValueMakeNumber(ctx, code), kHidden, &exception);
    }

    auto* state = new AppendState();
    state->m_pAppendFunc = JSObjectMakeFunctionWithCallback(ctx, nullptr, &AppendDataCallback);
    JSValueProtect(ctx, state->m_pAppendFunc);
    state->m_pApply = toObject(ctx, GetPropertyNamed(ctx, state->m_pAppendFunc, "apply"));
    if (state->m_pApply) JSValueProtect(ctx, state->m_pApply);

    JSClassDefinition definition = kJSClassDefinitionEmpty;
    // A class is needed even though it adds just the finalizer: an object made without one has no
    // storage for private data.
    definition.finalize = &FinalizeAppendDataCallbackState;
    JSClassRef stateClass = JSClassCreate(&definition);
    JSObjectRef stateObject = JSObjectMake(ctx, stateClass, state);
    // The object holds its own reference to the class, so the creating reference can go.
    JSClassRelease(stateClass);
    JSStringHolder name(kStateName);
    JSValueRef exception = nullptr;
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), name.get(), stateObject, kHidden, &exception);
}

}  // namespace omsa
