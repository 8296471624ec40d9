/*
 * Holds the parts of the class binding that do not depend on the bound type: choosing an overload
 * by argument count, keeping constants for wrappers, and checking the class id on a script value.
 * JSCClass fills a FuncEntry at registration and queries it on each call that no script override
 * takes.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"

namespace omsa {

void FuncEntry::add(IJSCCallback* p_fn) {
    // The unsigned casts make a negative count fail the range check too, before it can index
    // m_funcs.
    JSC_ASSERT(p_fn != nullptr && static_cast<unsigned>(p_fn->getNumArgs()) <= static_cast<unsigned>(Max_Arg_Size) &&
               m_funcs[p_fn->getNumArgs()] == nullptr);
    int n = p_fn->getNumArgs();
    if (n > m_nMaxArgs) m_nMaxArgs = n;
    m_funcs[n].reset(p_fn);
}

IJSCCallback* FuncEntry::find(size_t argumentCount) const {
    // Without overloads the maximum is -1, which as size_t would be huge and let start pass the
    // end of the array.
    if (m_nMaxArgs < 0) return nullptr;
    size_t start = argumentCount < static_cast<size_t>(m_nMaxArgs) ? argumentCount : static_cast<size_t>(m_nMaxArgs);
    // With overloads for 1 and 3 arguments, a call with 5 starts at slot 3, a call with 2 falls
    // back to slot 1, and a call with 0 finds nothing.
    for (size_t i = start + 1; i-- > 0;) {
        if (m_funcs[i]) return m_funcs[i].get();
    }
    return nullptr;
}

void FuncEntry::throwNoFit(JSValueRef* exception, const char* fixed, const std::string& what, size_t given) const {
    int counts[Max_Arg_Size + 1];
    size_t n = 0;
    for (int i = 0; i <= Max_Arg_Size; ++i) {
        if (m_funcs[i]) counts[n++] = i;
    }
    if (n == 0) {
        __JsThrow::ThrowAtCaller(exception, std::string(fixed) + ": " + what + " takes no call");
        return;
    }
    __JsThrow::ThrowAtCaller(exception, std::string(fixed) + ": " + __JsThrow::DescribeCounts(what.c_str(), counts, n, given));
}

void FuncEntry::reset() {
    for (auto& fn : m_funcs) fn.reset();
    m_nMaxArgs = -1;
}

FixedProperty::FixedProperty(const char* name, JSValueRef value) {
    JSStringHolder jsName(name);
    m_kName.set(JSValueMakeString(__TlsData::GetCurContext(), jsName.get()));
    m_kValue.set(value);
}

JSStringRef FixedProperty::GetName() const {
    return JSValueToStringCopy(__TlsData::GetCurContext(), m_kName.get(), nullptr);
}

bool __CheckClassType::HasClassId(JSValueRef value, int classId) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!value || !ctx || !JSValueIsObject(ctx, value)) return false;
    JSValueRef exception = nullptr;
    JSObjectRef object = JSValueToObject(ctx, value, &exception);
    if (exception || !object) return false;
    JSValueRef id = JSObjectGetProperty(ctx, object, jsc_detail::classTypeIdName(), &exception);
    if (exception || !id) return false;
    // A missing tag reads as undefined, which converts to 0 and so matches only a class id of 0.
    return __TransferToCpp<int>::ToCpp(id) == classId;
}

namespace jsc_detail {

JSStringRef classTypeIdName() {
    // A JavaScriptCore string is not tied to a context: made once and kept for the life
    // of the process.
    static const JSStringRef s_name = JSStringCreateWithUTF8CString(kClassTypeIdName);
    return s_name;
}

void setGlobalProperty(JSContextRef ctx, const char* name, JSObjectRef value) {
    JSStringHolder jsName(name);
    JSValueRef exception = nullptr;
    // Unlike JSCGlobal's properties, this one stays writable and deletable by scripts.
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), jsName.get(), value, kJSPropertyAttributeNone, &exception);
}

}  // namespace jsc_detail

}  // namespace omsa
