#pragma once
// Stands in for the Objective-C runtime's classes and messages by name: NSClassFromString,
// alloc/init, respondsToSelector:, method signatures and NSInvocation. On Linux a class is
// what the application registers here: a name, an optional superclass, an optional
// initialiser (alloc then init) and methods filed under their selector names, class
// methods and instance methods apart. A selector's argument count is the number of
// colons in its name, as in Objective-C ("pay:" takes one, "pay:role:" two, "version"
// none). Arguments are JSON values, as NSJSONSerialization hands objects over (strings,
// numbers, arrays, dictionaries, null); methods return nothing, since no caller reads an
// invocation's return value. Only registered classes exist: nothing else of the program
// can be reached by name.
//
// Thread-safe: registration and lookups take a lock, which is not held while a method or
// an initialiser runs.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace oskit {

using Value = nlohmann::json;

// An instance of a registered class, created by ClassRegistry::allocInit.
class Object {
public:
    virtual ~Object() = default;
    // The registered class it was created as.
    const std::string& className() const { return m_sClassName; }

private:
    friend class ClassRegistry;
    std::string m_sClassName;
};

// A registered class as a value, as Objective-C hands a class over (NSClassFromString
// gives one, NSStringFromClass reads its name): made only by ClassRegistry::classNamed.
class Class {
public:
    const std::string& name() const { return m_sName; }

private:
    friend class ClassRegistry;
    explicit Class(std::string name) : m_sName(std::move(name)) {}
    std::string m_sName;
};

class ClassRegistry {
public:
    using Args = std::vector<Value>;
    using ClassMethod = std::function<void(const Args&)>;
    using InstanceMethod = std::function<void(Object& self, const Args&)>;
    using Initializer = std::function<std::unique_ptr<Object>()>;

    // The process-wide registry.
    static ClassRegistry& shared();

    // Registers a class, replacing one of the same name with all its methods. superclass
    // names the class whose methods it inherits and of which it is a kind (empty: none).
    // Without an initialiser the class cannot be instantiated.
    void registerClass(const std::string& name, const std::string& superclass = "", Initializer init = nullptr);
    // Files a method of a registered class under its selector name; false when the class
    // is not registered or the selector is empty.
    bool addClassMethod(const std::string& cls, const std::string& selector, ClassMethod fn);
    bool addInstanceMethod(const std::string& cls, const std::string& selector, InstanceMethod fn);
    void unregisterClass(const std::string& name);

    bool hasClass(const std::string& name) const;
    // The registered class of that name; nullopt when there is none.
    std::optional<Class> classNamed(const std::string& name) const;
    // The selector's argument count when the class or a superclass files it as a class
    // (or instance) method; -1 when it does not respond to it.
    int classMethodArgumentCount(const std::string& cls, const std::string& selector) const;
    int instanceMethodArgumentCount(const std::string& cls, const std::string& selector) const;

    // Sends the message. False, without calling anything, when there is no such method
    // or args does not hold exactly its argument count.
    bool invokeClassMethod(const std::string& cls, const std::string& selector, const Args& args) const;
    bool invokeInstanceMethod(Object& target, const std::string& selector, const Args& args) const;

    // A new instance of the class; null when the class is unknown, has no initialiser or
    // the initialiser gives none.
    std::shared_ptr<Object> allocInit(const std::string& cls) const;
    // The object's class is cls or one of cls's subclasses.
    bool isKindOfClass(const Object& object, const std::string& cls) const;

    // The number of colons in the selector.
    static int argumentCountOf(const std::string& selector);

private:
    struct Entry {
        std::string superclass;
        Initializer init;
        std::map<std::string, ClassMethod> classMethods;
        std::map<std::string, InstanceMethod> instanceMethods;
    };

    // The class and its superclasses, nearest first; stops at an unregistered name or a
    // loop. Called with m_kLock held.
    std::vector<const Entry*> chainLocked(const std::string& name) const;
    ClassMethod findClassMethod(const std::string& cls, const std::string& selector) const;
    InstanceMethod findInstanceMethod(const std::string& cls, const std::string& selector) const;

    mutable std::mutex m_kLock;
    std::map<std::string, Entry> m_vClasses;  // guarded by m_kLock
};

}  // namespace oskit
