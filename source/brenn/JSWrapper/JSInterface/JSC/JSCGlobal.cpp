/*
 * Puts native free functions and constants on the script's global object and routes script calls
 * back to native code. Each bound function gets its own script function object, but all share one
 * engine callback, which finds the native side by the object's address in m_mapFunctions. Binding
 * and calling must therefore happen on the same script thread, between context creation and
 * reset().
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCGlobal.h"

#include <new>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

JSCGlobal* JSCGlobal::getInstance() {
    static JSCGlobal s_instance;
    return &s_instance;
}

void JSCGlobal::setGlobal(const std::string& name, JSValueRef value) {
    JSContextRef ctx = __TlsData::GetCurContext();
    JSStringHolder jsName(name.c_str());
    JSValueRef exception = nullptr;
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), jsName.get(), value,
                        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete, &exception);
}

void JSCGlobal::bindFunction(const std::string& name, std::unique_ptr<IJSCFunction> callback) {
    JSContextRef ctx = __TlsData::GetCurContext();
    JSStringHolder jsName(name.c_str());
    JSObjectRef function = JSObjectMakeFunctionWithCallback(ctx, jsName.get(), &JSObjectCallAsFunctionCallback);
    setGlobal(name, function);
    callback->setName(name);
    // The address can serve as key because the undeletable global property keeps the function
    // object alive. The name is set first, since this line moves callback away.
    auto rs = m_mapFunctions.emplace(reinterpret_cast<uint64_t>(function), std::move(callback));
    JSC_ASSERT_MSG(rs.second, "rs.second");
}

JSValueRef JSCGlobal::JSObjectCallAsFunctionCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                                     size_t argumentCount, const JSValueRef arguments[],
                                                     JSValueRef* exception) {
    auto& functions = getInstance()->m_mapFunctions;
    auto iter = functions.find(reinterpret_cast<uint64_t>(function));
    if (iter == functions.end() || !iter->second) {
        __JsThrow::Throw(exception, "JSCGlobal::JSObjectCallAsFunctionCallback can't find function");
        return nullptr;
    }
    // An allocation failure becomes a script error here instead of unwinding through the engine's
    // frames.
    try {
        return iter->second->call(ctx, function, thisObject, argumentCount, arguments, exception);
    } catch (const std::bad_alloc&) {
        __JsThrow::OutOfMemory(exception, "a global function");
        return nullptr;
    }
}

}  // namespace omsa
