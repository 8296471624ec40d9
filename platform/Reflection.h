#pragma once
// Reflective calls from the script into the application's classes: the script's
// brenn.callMethod(objId, sync, class, method, jsonArgs) arrives here on the main thread
// (through CToObjectCCallMethod and the host). Object id -1 sends a class method;
// method "<init>" creates an instance of the class and files it under the id; any other
// method is sent to the instance filed under the id. The arguments are a JSON array
// whose elements become the method's arguments in order. Only classes registered in
// oskit::ClassRegistry can be reached.
//
// Results travel back when the application calls one of the callbackToJS operations: a
// JSON object {"objId", "cName", "mName", "v"} is posted to the script thread and
// evaluated there as brenn.platCallBack(object).
//
// Every failure is logged and the call dropped; nothing is reported to the script. The
// argument text may carry login or payment data: it is logged by its length only.
// Main thread only.
#include <map>
#include <memory>
#include <string>

#include "oskit/ClassRegistry.h"

class Reflection {
public:
    explicit Reflection(oskit::ClassRegistry& registry = oskit::ClassRegistry::shared());
    Reflection(const Reflection&) = delete;
    Reflection& operator=(const Reflection&) = delete;

    void callMethod(int objId, const std::string& className, const std::string& methodName, const std::string& param);
    // Sends one message: a class method of className (isStatic) or an instance method of
    // target. False, logged, when the method, the argument text or its count does not fit.
    bool invoke(const std::string& className, bool isStatic, oskit::Object* target, const std::string& selector,
                const std::string& param);
    // Drops every instance created by "<init>"; a reloaded script starts without them.
    void clearReflectionObjects();

    // Deliver a result to the script: a class-level result names its class; an object
    // result carries the id its object was created under. A null value is sent as "".
    void callbackToJSWithClassName(const std::string& className, const std::string& methodName,
                                   const oskit::Value& ret);
    // The class stands for its name.
    void callbackToJSWithClass(const oskit::Class& cls, const std::string& methodName, const oskit::Value& ret);
    void callbackToJSWithObject(const oskit::Object* object, const std::string& methodName, const oskit::Value& ret);

    // The instance filed under the id, or null.
    std::shared_ptr<oskit::Object> objectForId(int objId) const;

    // The result object's text, pretty-printed; empty when it cannot be serialised (text
    // that is not UTF-8).
    static std::string resultJson(int objId, const std::string& className, const std::string& methodName,
                                  const oskit::Value& ret);

private:
    // Posts the evaluation of brenn.platCallBack(json) to the script thread, when there is
    // a script runtime with a thread-command manager.
    static void deliver(const std::string& json);

    oskit::ClassRegistry& m_kRegistry;
    std::map<int, std::shared_ptr<oskit::Object>> m_pIDToObjectDic;
    std::map<const oskit::Object*, int> m_pObjectToIDDic;
};
