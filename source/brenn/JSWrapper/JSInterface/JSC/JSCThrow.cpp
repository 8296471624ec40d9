/*
 * Raises script exceptions from native code by storing a value in the exception slot the caller
 * passes in. Throw stores a bare string, which OutputException reports without file or line, while
 * ThrowAtCaller stores an Error object. With a null slot or no current context, both return
 * without storing anything.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/util/Log.h"

namespace omsa {

constinit thread_local JSValueRef* __JsThrow::s_tls_pCallSlot = nullptr;

void __JsThrow::Throw(JSValueRef* exception, const char* message) {
    if (!exception) return;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx) return;
    JSStringHolder text(message ? message : "unknown error");
    *exception = JSValueMakeString(ctx, text.get());
}

void __JsThrow::ThrowAtCaller(JSValueRef* exception, const std::string& message) {
    if (!exception) return;
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx) return;
    JSStringHolder text(message.c_str());
    // Made before the Error because it is both the Error's message and the fallback value thrown
    // if building the Error fails.
    const JSValueRef arguments[] = {JSValueMakeString(ctx, text.get())};
    JSValueRef failed = nullptr;
    JSObjectRef error = JSObjectMakeError(ctx, 1, arguments, &failed);
    if (error != nullptr && failed == nullptr) {
        *exception = error;
    } else {
        *exception = arguments[0];
    }
}

std::string __JsThrow::DescribeCounts(const char* what, const int* counts, size_t n, size_t given) {
    std::string text = std::string(what) + " takes ";
    for (size_t i = 0; i < n; ++i) {
        // Counts {1, 2, 4} with 3 given read "takes 1, 2 or 4 arguments, not 3".
        if (i > 0) text += i + 1 == n ? " or " : ", ";
        text += std::to_string(counts[i]);
    }
    // Singular only when 1 is the sole accepted count; {0, 1} gives "0 or 1 arguments".
    text += n == 1 && counts[0] == 1 ? " argument" : " arguments";
    return text + ", not " + std::to_string(given);
}

void __JsThrow::OutOfMemory(JSValueRef* exception, const char* name) {
    // The name reaches only the log; the script sees just "out of memory".
    LOGE("%s: out of memory; the call throws an error", name != nullptr ? name : "a native function");
    Throw(exception, "out of memory");
}

JSValueRef* __JsThrow::GetInstance() {
    static JSValueRef* s_pSlot = nullptr;
    return s_pSlot;
}

}  // namespace omsa
