/*
 * Keeps a table of classes by name, with a superclass name, an initializer and methods by
 * selector, so that objects can be made and methods called from strings. Lookups go through
 * chainLocked(), which walks from a class up its superclasses, and the first match wins. The mutex
 * guards the table only: invocations and allocInit() copy the function out under the lock and call
 * it after release, so that it may use the registry itself.
 */
#include "oskit/ClassRegistry.h"

#include <algorithm>
#include <utility>
#include <nlohmann/json.hpp>

namespace oskit {

ClassRegistry& ClassRegistry::shared() {
    static ClassRegistry s_registry;
    return s_registry;
}

// One argument per colon: "move:to:" takes 2, "reset" takes 0.
int ClassRegistry::argumentCountOf(const std::string& selector) {
    return static_cast<int>(std::count(selector.begin(), selector.end(), ':'));
}

// Registering a name again replaces the whole entry, methods included. The superclass is kept as a
// name and looked up at each walk, so it may be registered later.
void ClassRegistry::registerClass(const std::string& name, const std::string& superclass, Initializer init) {
    Entry cls;
    cls.superclass = superclass;
    cls.init = std::move(init);
    std::lock_guard<std::mutex> lock(m_kLock);
    m_vClasses[name] = std::move(cls);
}

bool ClassRegistry::addClassMethod(const std::string& cls, const std::string& selector, ClassMethod fn) {
    // An empty function is refused because the find methods return one to mean "not found".
    if (selector.empty() || !fn) return false;
    std::lock_guard<std::mutex> lock(m_kLock);
    auto it = m_vClasses.find(cls);
    if (it == m_vClasses.end()) return false;
    it->second.classMethods[selector] = std::move(fn);
    return true;
}

bool ClassRegistry::addInstanceMethod(const std::string& cls, const std::string& selector, InstanceMethod fn) {
    if (selector.empty() || !fn) return false;
    std::lock_guard<std::mutex> lock(m_kLock);
    auto it = m_vClasses.find(cls);
    if (it == m_vClasses.end()) return false;
    it->second.instanceMethods[selector] = std::move(fn);
    return true;
}

void ClassRegistry::unregisterClass(const std::string& name) {
    Entry removed;  // its functions are destroyed outside the lock
    // Locals are destroyed in reverse order, so declaring the lock after removed releases it
    // first.
    std::lock_guard<std::mutex> lock(m_kLock);
    auto it = m_vClasses.find(name);
    if (it == m_vClasses.end()) return;
    removed = std::move(it->second);
    m_vClasses.erase(it);
}

bool ClassRegistry::hasClass(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vClasses.count(name) != 0;
}

std::optional<Class> ClassRegistry::classNamed(const std::string& name) const {
    if (!hasClass(name)) return std::nullopt;
    return Class(name);
}

// The caller must hold m_kLock, and the pointers are good only while it does. The walk ends at an
// empty or unregistered superclass name.
std::vector<const ClassRegistry::Entry*> ClassRegistry::chainLocked(const std::string& name) const {
    std::vector<const Entry*> chain;
    std::string next = name;
    while (!next.empty()) {
        auto it = m_vClasses.find(next);
        if (it == m_vClasses.end()) break;
        // Stops a cycle: if A names B and B names A, the chain from A is A, B.
        if (std::find(chain.begin(), chain.end(), &it->second) != chain.end()) break;
        chain.push_back(&it->second);
        next = it->second.superclass;
    }
    return chain;
}

ClassRegistry::ClassMethod ClassRegistry::findClassMethod(const std::string& cls, const std::string& selector) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    for (const Entry* c : chainLocked(cls)) {
        auto it = c->classMethods.find(selector);
        if (it != c->classMethods.end()) return it->second;
    }
    return nullptr;
}

ClassRegistry::InstanceMethod ClassRegistry::findInstanceMethod(const std::string& cls,
                                                                const std::string& selector) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    for (const Entry* c : chainLocked(cls)) {
        auto it = c->instanceMethods.find(selector);
        if (it != c->instanceMethods.end()) return it->second;
    }
    return nullptr;
}

// -1 means no such method, which keeps it apart from 0, a method without arguments.
int ClassRegistry::classMethodArgumentCount(const std::string& cls, const std::string& selector) const {
    return findClassMethod(cls, selector) ? argumentCountOf(selector) : -1;
}

int ClassRegistry::instanceMethodArgumentCount(const std::string& cls, const std::string& selector) const {
    return findInstanceMethod(cls, selector) ? argumentCountOf(selector) : -1;
}

bool ClassRegistry::invokeClassMethod(const std::string& cls, const std::string& selector, const Args& args) const {
    ClassMethod fn = findClassMethod(cls, selector);
    // A wrong number of arguments gives false without calling anything, just as an unknown
    // selector does.
    if (!fn || static_cast<int>(args.size()) != argumentCountOf(selector)) return false;
    fn(args);
    return true;
}

bool ClassRegistry::invokeInstanceMethod(Object& target, const std::string& selector, const Args& args) const {
    InstanceMethod fn = findInstanceMethod(target.className(), selector);
    if (!fn || static_cast<int>(args.size()) != argumentCountOf(selector)) return false;
    fn(target, args);
    return true;
}

// Uses only the class's own initializer; unlike methods, it is not looked up in the superclasses.
// Null when the class is unknown, has no initializer, or the initializer returns null.
std::shared_ptr<Object> ClassRegistry::allocInit(const std::string& cls) const {
    Initializer init;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        auto it = m_vClasses.find(cls);
        if (it == m_vClasses.end()) return nullptr;
        init = it->second.init;
    }
    if (!init) return nullptr;
    std::unique_ptr<Object> object = init();
    if (!object) return nullptr;
    object->m_sClassName = cls;
    return std::shared_ptr<Object>(std::move(object));
}

// Compares entry addresses under a single lock, so both lookups see the same table. A class is a
// kind of itself, and an unregistered cls gives false.
bool ClassRegistry::isKindOfClass(const Object& object, const std::string& cls) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    auto target = m_vClasses.find(cls);
    if (target == m_vClasses.end()) return false;
    for (const Entry* c : chainLocked(object.className())) {
        if (c == &target->second) return true;
    }
    return false;
}

}  // namespace oskit
