/*
 * Turns a script's call into a message to a registered class or to an instance kept under an id,
 * and carries results back as JSON. callMethod sorts out class methods, creation and instance
 * methods; invoke checks the argument text and sends the message. Two maps mirror each other: the
 * one from id to object shares ownership of the instances, the one from object to id finds the id
 * for a result. The callback operations build their text with resultJson and pass it to deliver,
 * which posts it to the script thread.
 */
#include "platform/Reflection.h"

#include <utility>
#include <nlohmann/json.hpp>

#include "brenn/JCScriptRuntime.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/util/Log.h"
#include "oskit/JsonText.h"
#include "platform/CToObjectC.h"
#include "platform/brennRuntime.h"

Reflection::Reflection(oskit::ClassRegistry& registry) : m_kRegistry(registry) {}

void Reflection::callMethod(int objId, const std::string& className, const std::string& methodName,
                            const std::string& param) {
    LOGI("2 [%i] [%s] [%s] [%zu bytes]", objId, className.c_str(), methodName.c_str(), param.size());
    if (!m_kRegistry.hasClass(className)) {
        LOGE("reflection error : can not find class [%s]", className.c_str());
        return;
    }
    if (objId == -1) {
        if (methodName.empty()) {
            LOGE("reflection error");
            return;
        }
        invoke(className, true, nullptr, methodName, param);
        return;
    }
    if (methodName == "<init>") {
        std::shared_ptr<oskit::Object> object = m_kRegistry.allocInit(className);
        if (!object) {
            LOGE("reflection error : alloc init class [%s] object failed", className.c_str());
            return;
        }
        // When an id is used again, the old instance's reverse entry goes first, while its pointer
        // is still at hand. Left behind, the address could later belong to a new object, which
        // would then answer under the wrong id.
        auto old = m_pIDToObjectDic.find(objId);
        if (old != m_pIDToObjectDic.end()) m_pObjectToIDDic.erase(old->second.get());
        // Filed before the move below, which leaves the local pointer null.
        m_pObjectToIDDic[object.get()] = objId;
        m_pIDToObjectDic[objId] = std::move(object);
        return;
    }
    // This shared pointer keeps the instance alive through the call, even if the method called
    // clears the maps or has its own id replaced.
    std::shared_ptr<oskit::Object> object = objectForId(objId);
    if (!object) {
        LOGE("reflection error : can not find object id [%i]", objId);
        return;
    }
    if (!m_kRegistry.isKindOfClass(*object, className)) {
        LOGE("reflection error : object of id [%i] is not king of class [%s]", objId, className.c_str());
        return;
    }
    if (methodName.empty()) {
        LOGE("reflection error");
        return;
    }
    invoke(className, false, object.get(), methodName, param);
}

bool Reflection::invoke(const std::string& className, bool isStatic, oskit::Object* target,
                        const std::string& selector, const std::string& param) {
    // A negative count means that the registry has no such method. The check also makes the cast
    // of the count to size_t further down valid.
    const int needed = isStatic ? m_kRegistry.classMethodArgumentCount(className, selector)
                                : m_kRegistry.instanceMethodArgumentCount(className, selector);
    if (needed < 0) {
        LOGE("reflection error: can not find method signature");
        return false;
    }
    // Arguments are copied by recursive code: deep nesting is refused before it is a value.
    bool tooDeep = false;
    const oskit::Value args = oskit::parseJson(param, nullptr, &tooDeep);
    if (tooDeep) {
        LOGE("reflection error: the arguments nest deeper than %zu levels", oskit::kMaxJsonDepth);
        return false;
    }
    LOGI("%s   [%zu bytes]", args.is_discarded() ? "nil" : args.type_name(), param.size());
    // Text that is not JSON arrives here as a discarded value and is refused like any other value
    // that is not an array. For "showWithText:" of OmsaToast, which takes one text, a one-element
    // array passes; an empty array gets here but fails the count, 0 against 1.
    if (!args.is_array()) {
        LOGE("reflection error");
        return false;
    }
    if (args.size() != static_cast<size_t>(needed)) {
        LOGE("reflection error: argument number is [%lu] but need [%lu]", static_cast<unsigned long>(args.size()),
             static_cast<unsigned long>(needed));
        return false;
    }
    const oskit::ClassRegistry::Args list(args.begin(), args.end());
    if (isStatic) return m_kRegistry.invokeClassMethod(className, selector, list);
    return target != nullptr && m_kRegistry.invokeInstanceMethod(*target, selector, list);
}

void Reflection::clearReflectionObjects() {
    // The raw pointers go before the objects they point to, so that no key outlasts its object.
    m_pObjectToIDDic.clear();
    m_pIDToObjectDic.clear();
}

std::shared_ptr<oskit::Object> Reflection::objectForId(int objId) const {
    auto it = m_pIDToObjectDic.find(objId);
    return it == m_pIDToObjectDic.end() ? nullptr : it->second;
}

std::string Reflection::resultJson(int objId, const std::string& className, const std::string& methodName,
                                   const oskit::Value& ret) {
    // The ordered variant writes the keys in the order they are set here; the plain one would sort
    // them by name.
    nlohmann::ordered_json result;
    result["objId"] = objId;
    result["cName"] = className;
    result["mName"] = methodName;
    result["v"] = ret.is_null() ? nlohmann::ordered_json("") : nlohmann::ordered_json(ret);
    try {
        return result.dump(2);
    } catch (const nlohmann::json::exception&) {
        return std::string();
    }
}

void Reflection::callbackToJSWithClassName(const std::string& className, const std::string& methodName,
                                           const oskit::Value& ret) {
    deliver(resultJson(-1, className, methodName, ret));
}

void Reflection::callbackToJSWithClass(const oskit::Class& cls, const std::string& methodName,
                                       const oskit::Value& ret) {
    callbackToJSWithClassName(cls.name(), methodName, ret);
}

void Reflection::callbackToJSWithObject(const oskit::Object* object, const std::string& methodName,
                                        const oskit::Value& ret) {
    // The object is looked up by address alone and not dereferenced, so null simply ends in the
    // log line. The class name is sent empty, since the id identifies the object.
    auto it = m_pObjectToIDDic.find(object);
    if (it == m_pObjectToIDDic.end()) {
        // An object the script did not create has no id the script could route it by.
        LOGE("callbackToJS error");
        return;
    }
    deliver(resultJson(it->second, "", methodName, ret));
}

void Reflection::deliver(const std::string& json) {
    if (json.empty()) {
        LOGE("callbackToJS error");
        return;
    }
    omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime();
    if (runtime == nullptr || runtime->threadCmdMgr() == nullptr) return;
    // The text is captured by copy because the command runs later, on the script thread, when the
    // caller's string may be gone.
    runtime->threadCmdMgr()->postToJS([json] { reflectionCallback(json); });
}
