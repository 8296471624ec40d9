#pragma once
// JSCClass<T>: the binding that publishes the native class T to scripts. One singleton
// per class; on the script thread, at the start of every script context, the class's
// export routine registers methods (overloaded by argument count, 0 to 12), properties
// (a getter and an optional setter), constant properties and constructors, then finishes
// the binding as a constructible class (finishImpl) or as one global instance
// (finishToGlobal), and appends reset() to the thread's JSClassMgr list.
//
// The binding converts nothing itself: calls go to the callback objects of JSCCallback.h.
// Every wrapper carries its class id under "__cppclstypeid" and owns its native object,
// which is deleted when the wrapper is finalised. Script errors are plain script strings
// with fixed texts.
//
// Property lookups: instances have no getProperty callback, so that reading a member
// does not leave the engine for native code. Methods are script functions on the class's
// prototype (read-only, not enumerable), found by the engine's own lookup; properties are
// the class's static values, whose getter is the one native call a read makes. Names the
// class does not register are ordinary properties. The class object (which carries no
// native object) has a class of its own whose getProperty throws for a registered name.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCAssert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCCallback.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCThrow.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"
#include "common/util/JCBKDRHash.h"

namespace omsa {

enum { CallbackType_Property = 0, CallbackType_Function = 1 };
inline constexpr int Max_Arg_Size = 12;

// The property every wrapper carries its class id under.
inline constexpr const char* kClassTypeIdName = "__cppclstypeid";

// Fixed script error texts of the bindings.
namespace jscerr {
inline constexpr const char* kThisIsNull = "CallAsFunctionCallback this is null";
inline constexpr const char* kThisOfOtherClass = "CallAsFunctionCallback this is of another class";
inline constexpr const char* kNoSuchFunction = "CallAsFunctionCallback can't find function";
inline constexpr const char* kNoOverload = "callAsFunctionCallback can't find function";
inline constexpr const char* kNewGlobal = "can't new a global object";
inline constexpr const char* kNoConstructor = "can't new an object without a fitting constructor";
inline constexpr const char* kNotGlobal = "not a global object";
inline constexpr const char* kSetNameNull = "SetProperty PropertyName is null";
inline constexpr const char* kSetReadOnly = "SetProperty property is read only";
inline constexpr const char* kSetFunction = "SetProperty property is function object";
}  // namespace jscerr

// The overloads of one method (or the constructors of a class): slot n holds the one that
// takes exactly n arguments. Owns its callbacks.
class FuncEntry {
public:
    FuncEntry() = default;
    FuncEntry(const FuncEntry&) = delete;
    FuncEntry& operator=(const FuncEntry&) = delete;

    // Takes ownership; a null callback, a count above 12 or a filled slot stops the process.
    void add(IJSCCallback* p_fn);
    // The overload for argumentCount arguments: the first filled slot from
    // min(highest count, argumentCount) down to 0; null when there is none.
    IJSCCallback* find(size_t argumentCount) const;
    void reset();
    // When no overload fits: an Error naming what (the class and method) and the
    // argument counts it takes, raised at the calling script's line; the fixed text
    // `fixed` leads the message.
    void throwNoFit(JSValueRef* exception, const char* fixed, const std::string& what, size_t given) const;

    std::unique_ptr<IJSCCallback> m_funcs[Max_Arg_Size + 1];

private:
    int m_nMaxArgs = -1;
};

// One registered member: a method (overloads and its script function object) or a
// property (getter and optional setter).
class CallbackDefine {
public:
    CallbackDefine(int type, std::string_view name) : m_iType(type), m_sName(name) {}
    CallbackDefine(const CallbackDefine&) = delete;
    CallbackDefine& operator=(const CallbackDefine&) = delete;

    JSObjectRef functionObject() const { return const_cast<JSObjectRef>(m_kFuncObject.get()); }

    // Declared first so that it is released after the callbacks.
    JSProtectedValue m_kFuncObject;
    int m_iType;
    std::string m_sName;
    std::unique_ptr<IJSCCallback> m_pSetter;
    std::unique_ptr<IJSCCallback> m_pGetter;
    FuncEntry m_kFuncs;
};

// A constant copied onto every wrapped instance, read-only.
class FixedProperty {
public:
    FixedProperty(const char* name, JSValueRef value);
    // The name as a JavaScriptCore string for one use; the caller releases it.
    JSStringRef GetName() const;
    JSValueRef value() const { return m_kValue.get(); }

private:
    JSProtectedValue m_kName;
    JSProtectedValue m_kValue;
};

namespace jsc_detail {

// FNV-1a: member names are short, and a lookup hashes one on every property access.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

template <class T, class F>
std::unique_ptr<IJSCCallback> memberCallback(F fn) {
    static_assert(std::is_base_of_v<typename ClassOfMember<F>::type, T>, "not a member of the bound class");
    return std::make_unique<JSCCallback<F, T>>(fn);
}

// The class id: the BKDR hash of the type's name as the compiler spells it.
template <class T>
int classIdOf() {
    return static_cast<int>(JCBKDRHash::hashStr(reinterpret_cast<const unsigned char*>(typeid(T).name())) & 0x7FFFFFFF);
}

JSStringRef classTypeIdName();
void setGlobalProperty(JSContextRef ctx, const char* name, JSObjectRef value);

}  // namespace jsc_detail

struct __CheckClassType {
    // The value is an object tagged with T's class id under "__cppclstypeid".
    template <class T>
    static bool IsTypeOf(JSValueRef value);
    static bool HasClassId(JSValueRef value, int classId);
};

template <class T>
class JSCClass {
public:
    static JSCClass* getInstance() {
        static JSCClass s_instance;
        return &s_instance;
    }
    ~JSCClass() { _reset(); }
    JSCClass(const JSCClass&) = delete;
    JSCClass& operator=(const JSCClass&) = delete;

    // ---- Registration ----

    // Adds one overload of a method; a second registration under the same name adds the
    // overload of another argument count.
    template <class F>
    void addMethod(const std::string& name, F fn);
    // A property with a getter and a setter, or nullptr for a read-only one.
    template <class G, class S>
    void addProperty(const std::string& name, G getter, S setter);
    template <class V>
    void addFixedProperty(const std::string& name, V value);
    // The constructor overloads (JSCConstructor1, JSCConstructor2), filled with add().
    FuncEntry& getConstructors() { return m_kConstructors; }

    // Publishes the class under name on the global object: the wrapper of pIns, or the
    // class object that `new` turns into fresh instances.
    void finishImpl(const std::string& name, T* pIns = nullptr);
    // Publishes the one instance pIns under name; the binding is global from then on.
    void finishToGlobal(const std::string& name, T* pIns);

    // ---- Use by native code ----

    // A new wrapper that owns obj; also obj's script-self object.
    JSObjectRef transferObjPtrToJS(T* obj);
    static void reset() { getInstance()->_reset(); }
    void _reset();

    int getClassID() const { return m_nClassID; }
    // The name the class is published under (empty before that).
    const std::string& name() const { return m_sName; }
    // The class of the wrappers (the class object has another).
    JSClassRef getJSClass() const { return m_pClass; }

    bool m_bIsGlobal = false;

private:
    JSCClass() : m_kDefinition(kJSClassDefinitionEmpty), m_nClassID(jsc_detail::classIdOf<T>()) {}

    // The member registered under name; null for an empty or unknown name.
    CallbackDefine* findMember(JSStringRef name, bool* emptyName);
    void releaseClasses();

    static void destroyWrap(JSObjectRef object);
    static JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef* exception);
    static bool setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value,
                            JSValueRef* exception);
    static JSValueRef callAsFunctionCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                             size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception);
    static JSObjectRef newWrap(JSContextRef ctx, JSObjectRef constructor, size_t argumentCount,
                               const JSValueRef arguments[], JSValueRef* exception);
    static bool isInstanceOf(JSContextRef ctx, JSObjectRef constructor, JSValueRef value, JSValueRef* exception);

    std::vector<std::unique_ptr<FixedProperty>> m_vFixedProperties;
    jsc_detail::NameMap<std::unique_ptr<CallbackDefine>> m_kMembers;
    std::unordered_map<uint64_t, CallbackDefine*> m_kFunctions;
    JSClassDefinition m_kDefinition;
    JSClassRef m_pClass = nullptr;
    JSClassRef m_pClassObjectClass = nullptr;
    // The properties as static values of m_pClass, ending with an empty entry.
    std::vector<JSStaticValue> m_vStaticValues;
    // The wrappers' prototype, which holds the methods. The engine keeps a class's
    // prototype only while something refers to it.
    JSProtectedValue m_kPrototype;
    jsc_detail::NameMap<JSProtectedValue> m_kOverrides;
    int m_nClassID;
    std::string m_sName;
    FuncEntry m_kConstructors;
    // The live wrappers of this binding, from transferObjPtrToJS to their finalisation: a
    // method call checks its this object here (without taking the engine's lock) before
    // it treats the object's native data as a T.
    std::unordered_set<JSObjectRef> m_kWrappers;
};

// ---- Registration ----

template <class T>
template <class F>
void JSCClass<T>::addMethod(const std::string& name, F fn) {
    std::unique_ptr<IJSCCallback> callback = jsc_detail::memberCallback<T>(fn);
    auto iter = m_kMembers.find(name);
    if (iter != m_kMembers.end()) {
        JSC_ASSERT(iter->second->m_iType == CallbackType_Function);
        iter->second->m_kFuncs.add(callback.release());
        return;
    }
    auto def = std::make_unique<CallbackDefine>(CallbackType_Function, name);
    def->m_kFuncs.add(callback.release());
    JSStringHolder jsName(name.c_str());
    JSObjectRef function = JSObjectMakeFunctionWithCallback(__TlsData::GetCurContext(), jsName.get(), &callAsFunctionCallback);
    def->m_kFuncObject.set(function);
    CallbackDefine* raw = def.get();
    auto rsp = m_kMembers.emplace(name, std::move(def));
    JSC_ASSERT(rsp.second);
    auto rsf = m_kFunctions.emplace(reinterpret_cast<uint64_t>(function), raw);
    JSC_ASSERT(rsf.second);
}

template <class T>
template <class G, class S>
void JSCClass<T>::addProperty(const std::string& name, G getter, S setter) {
    JSC_ASSERT(!name.empty());
    auto def = std::make_unique<CallbackDefine>(CallbackType_Property, name);
    def->m_pGetter = jsc_detail::memberCallback<T>(getter);
    if constexpr (!std::is_null_pointer_v<S>) {
        if (setter != nullptr) def->m_pSetter = jsc_detail::memberCallback<T>(setter);
    }
    auto rs = m_kMembers.emplace(name, std::move(def));
    JSC_ASSERT_MSG(rs.second, "JSCClass::addProperty name is dumplicate value");
}

template <class T>
template <class V>
void JSCClass<T>::addFixedProperty(const std::string& name, V value) {
    JSC_ASSERT(!name.empty());
    m_vFixedProperties.push_back(std::make_unique<FixedProperty>(name.c_str(), toJsValue(value)));
}

template <class T>
void JSCClass<T>::finishImpl(const std::string& name, T* pIns) {
    JSC_ASSERT(!name.empty());
    JSContextRef ctx = __TlsData::GetCurContext();
    m_sName = name;
    releaseClasses();
    m_vStaticValues.clear();
    for (const auto& [memberName, def] : m_kMembers) {
        if (def->m_iType != CallbackType_Property) continue;
        // Read-only and not listed as the engine describes a value a getProperty
        // callback gives; writes never get that far, setProperty takes them first.
        m_vStaticValues.push_back({def->m_sName.c_str(), &getProperty, nullptr,
                                   kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum});
    }
    m_vStaticValues.push_back({nullptr, nullptr, nullptr, 0});

    m_kDefinition = kJSClassDefinitionEmpty;
    m_kDefinition.attributes = kJSClassAttributeNone;
    m_kDefinition.className = name.c_str();
    m_kDefinition.finalize = &destroyWrap;
    m_kDefinition.setProperty = &setProperty;
    m_kDefinition.callAsFunction = &callAsFunctionCallback;
    m_kDefinition.callAsConstructor = &newWrap;
    m_kDefinition.hasInstance = &isInstanceOf;
    m_kDefinition.staticValues = m_vStaticValues.data();
    m_pClass = JSClassCreate(&m_kDefinition);
    m_kDefinition.staticValues = nullptr;
    m_kDefinition.getProperty = &getProperty;
    m_pClassObjectClass = JSClassCreate(&m_kDefinition);
    m_kDefinition.className = nullptr;  // the engine keeps its own copy of the name

    // The engine makes the wrappers' prototype with the first object of the class.
    JSObjectRef prototype = JSValueToObject(ctx, JSObjectGetPrototype(ctx, JSObjectMake(ctx, m_pClass, nullptr)), nullptr);
    m_kPrototype.set(prototype);
    for (const auto& [memberName, def] : m_kMembers) {
        if (def->m_iType != CallbackType_Function) continue;
        JSStringHolder jsName(memberName.c_str());
        JSObjectSetProperty(ctx, prototype, jsName.get(), def->functionObject(),
                            kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete,
                            nullptr);
    }

    JSObjectRef object = pIns ? transferObjPtrToJS(pIns) : JSObjectMake(ctx, m_pClassObjectClass, nullptr);
    jsc_detail::setGlobalProperty(ctx, name.c_str(), object);
}

template <class T>
void JSCClass<T>::releaseClasses() {
    m_kPrototype.release();
    if (m_pClass) JSClassRelease(m_pClass);
    if (m_pClassObjectClass) JSClassRelease(m_pClassObjectClass);
    m_pClass = nullptr;
    m_pClassObjectClass = nullptr;
}

template <class T>
void JSCClass<T>::finishToGlobal(const std::string& name, T* pIns) {
    JSC_ASSERT(pIns != nullptr);
    m_bIsGlobal = false;
    finishImpl(name, pIns);
    m_bIsGlobal = true;
}

// ---- Use by native code ----

template <class T>
JSObjectRef JSCClass<T>::transferObjPtrToJS(T* obj) {
    JSC_ASSERT(!m_bIsGlobal);
    JSContextRef ctx = __TlsData::GetCurContext();
    JSObjectRef wrapper = JSObjectMake(ctx, m_pClass, obj);
    obj->setJsThis(wrapper);
    m_kWrappers.insert(wrapper);
    JSValueRef exception = nullptr;
    JSObjectSetProperty(ctx, wrapper, jsc_detail::classTypeIdName(), JSValueMakeNumber(ctx, m_nClassID),
                        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete, &exception);
    for (const auto& fixed : m_vFixedProperties) {
        JSStringHolder fixedName(fixed->GetName());
        exception = nullptr;
        JSObjectSetProperty(ctx, wrapper, fixedName.get(), fixed->value(), kJSPropertyAttributeReadOnly, &exception);
    }
    return wrapper;
}

template <class T>
void JSCClass<T>::_reset() {
    m_vFixedProperties.clear();
    m_kFunctions.clear();
    m_kMembers.clear();
    m_bIsGlobal = false;
    m_kDefinition = kJSClassDefinitionEmpty;
    releaseClasses();
    m_vStaticValues.clear();
    m_kOverrides.clear();
    m_kConstructors.reset();
}

// ---- Engine callbacks ----

template <class T>
CallbackDefine* JSCClass<T>::findMember(JSStringRef name, bool* emptyName) {
    JsStrBuffScope pool;  // the name's buffer is given back at once
    size_t length = 0;
    const char* text = JsCharToC(name, &length);
    *emptyName = !text || length == 0;
    if (*emptyName) return nullptr;
    auto iter = m_kMembers.find(std::string_view(text, length));
    return iter == m_kMembers.end() ? nullptr : iter->second.get();
}

template <class T>
void JSCClass<T>::destroyWrap(JSObjectRef object) {
    // The class object carries no native object.
    T* native = static_cast<T*>(JSObjectGetPrivate(object));
    if (!native) return;
    getInstance()->m_kWrappers.erase(object);
    delete native;
}

template <class T>
JSValueRef JSCClass<T>::getProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef* exception) {
    // A property's getter on a wrapper; on the class object, any registered name.
    bool emptyName = false;
    const CallbackDefine* def = getInstance()->findMember(name, &emptyName);
    if (!def) {
        // Not ours: the engine's ordinary lookup (an empty name included) takes over.
        return nullptr;
    }
    if (!JSObjectGetPrivate(object)) {
        __JsThrow::Throw(exception, jscerr::kNotGlobal);
        return nullptr;
    }
    if (def->m_iType != CallbackType_Property) return nullptr;
    try {
        return def->m_pGetter->call(ctx, nullptr, object, 0, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        __JsThrow::OutOfMemory(exception, def->m_sName.c_str());
        return nullptr;
    }
}

template <class T>
bool JSCClass<T>::setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value,
                              JSValueRef* exception) {
    if (!JSObjectGetPrivate(object)) {
        __JsThrow::Throw(exception, jscerr::kNotGlobal);
        return false;
    }
    JSCClass* self = getInstance();
    bool emptyName = false;
    CallbackDefine* def = self->findMember(name, &emptyName);
    if (emptyName) {
        __JsThrow::Throw(exception, jscerr::kSetNameNull);
        return false;
    }
    if (!def) return false;  // an ordinary property of this object
    if (def->m_iType != CallbackType_Function) {
        if (!def->m_pSetter) {
            __JsThrow::Throw(exception, jscerr::kSetReadOnly);
            return false;
        }
        const JSValueRef arguments[] = {value};
        try {
            def->m_pSetter->call(ctx, nullptr, object, 1, arguments, nullptr);
        } catch (const std::bad_alloc&) {
            __JsThrow::OutOfMemory(exception, def->m_sName.c_str());
        }
        return true;
    }
    JSObjectRef function = JSValueIsObject(ctx, value) ? JSValueToObject(ctx, value, nullptr) : nullptr;
    if (!function || !JSObjectIsFunction(ctx, function)) {
        __JsThrow::Throw(exception, jscerr::kSetFunction);
        return false;
    }
    // Class-wide: every instance's calls of this method run the script function now.
    self->m_kOverrides[def->m_sName].set(function);
    return true;
}

template <class T>
JSValueRef JSCClass<T>::callAsFunctionCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                               size_t argumentCount, const JSValueRef arguments[],
                                               JSValueRef* exception) {
    JSCClass* self = getInstance();
    if (!thisObject || !JSObjectGetPrivate(thisObject)) {
        __JsThrow::Throw(exception, jscerr::kThisIsNull);
        return JSValueMakeUndefined(ctx);
    }
    // A method reached through call or apply with a wrapper of another class (or any
    // object with private data of its own) must not touch that object as a T.
    if (!self->m_kWrappers.contains(thisObject)) {
        __JsThrow::Throw(exception, jscerr::kThisOfOtherClass);
        return JSValueMakeUndefined(ctx);
    }
    auto iter = self->m_kFunctions.find(reinterpret_cast<uint64_t>(function));
    if (iter == self->m_kFunctions.end()) {
        __JsThrow::Throw(exception, jscerr::kNoSuchFunction);
        return JSValueMakeUndefined(ctx);
    }
    const CallbackDefine* def = iter->second;
    if (!self->m_kOverrides.empty()) {
        auto over = self->m_kOverrides.find(std::string_view(def->m_sName));
        if (over != self->m_kOverrides.end()) {
            JSObjectRef replacement = JSValueToObject(ctx, over->second.get(), nullptr);
            JSValueRef result = replacement
                                    ? JSObjectCallAsFunction(ctx, replacement, thisObject, argumentCount, arguments, nullptr)
                                    : nullptr;
            return result ? result : JSValueMakeUndefined(ctx);
        }
    }
    IJSCCallback* overload = def->m_kFuncs.find(argumentCount);
    if (!overload) {
        def->m_kFuncs.throwNoFit(exception, jscerr::kNoOverload, self->m_sName + "." + def->m_sName, argumentCount);
        return JSValueMakeUndefined(ctx);
    }
    try {
        return overload->call(ctx, function, thisObject, argumentCount, arguments, exception);
    } catch (const std::bad_alloc&) {
        __JsThrow::OutOfMemory(exception, def->m_sName.c_str());
        return JSValueMakeUndefined(ctx);
    }
}

template <class T>
JSObjectRef JSCClass<T>::newWrap(JSContextRef ctx, JSObjectRef constructor, size_t argumentCount,
                                 const JSValueRef arguments[], JSValueRef* exception) {
    JSCClass* self = getInstance();
    if (self->m_bIsGlobal) {
        __JsThrow::Throw(exception, jscerr::kNewGlobal);
        return nullptr;
    }
    try {
        if (IJSCCallback* overload = self->m_kConstructors.find(argumentCount)) {
            return overload->constructor(ctx, constructor, argumentCount, arguments, exception);
        }
        if constexpr (std::is_default_constructible_v<T>) {
            return self->transferObjPtrToJS(new T());
        } else {
            self->m_kConstructors.throwNoFit(exception, jscerr::kNoConstructor, "new " + self->m_sName, argumentCount);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        __JsThrow::OutOfMemory(exception, "a constructor");
        return nullptr;
    }
}

template <class T>
bool JSCClass<T>::isInstanceOf(JSContextRef ctx, JSObjectRef, JSValueRef value, JSValueRef*) {
    return value && JSValueIsObject(ctx, value) && __CheckClassType::IsTypeOf<T>(value);
}

template <class T>
bool __CheckClassType::IsTypeOf(JSValueRef value) {
    return HasClassId(value, JSCClass<T>::getInstance()->getClassID());
}

// ---- Conversions that need the binding ----

// The native object behind a wrapper made by T's binding; null for a missing value,
// undefined, null, a non-object, an object without a native object, and a wrapper of
// another class.
template <class T>
struct __TransferToCpp<T*, std::enable_if_t<std::is_base_of_v<JSObjBaseJSC, T>>> {
    static T* ToCpp(JSValueRef value) {
        JSContextRef ctx = __TlsData::GetCurContext();
        JSClassRef jsClass = JSCClass<T>::getInstance()->getJSClass();
        if (!value || !jsClass || !JSValueIsObjectOfClass(ctx, value, jsClass)) return nullptr;
        return static_cast<T*>(JSObjectGetPrivate(JSValueToObject(ctx, value, nullptr)));
    }
};

// Native objects wrapped through their binding, a new wrapper for each.
template <class T>
struct __JsArray {
    static JSObjectRef ToJsArray(const std::vector<T*>& items) {
        JSContextRef ctx = __TlsData::GetCurContext();
        std::vector<JSValueRef> values;
        values.reserve(items.size());
        for (T* item : items) values.push_back(JSCClass<T>::getInstance()->transferObjPtrToJS(item));
        JSValueRef exception = nullptr;
        JSObjectRef array = JSObjectMakeArray(ctx, values.size(), values.empty() ? nullptr : values.data(), &exception);
        return exception ? nullptr : array;
    }
};

}  // namespace omsa
