#pragma once
// A shared library mapped on first use rather than with the program, and its functions
// found by name. A library that cannot be mapped is said once on standard error; its
// functions are then null.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace oskit {

class LazyLibrary {
public:
    // soname is what dlopen maps; name is how the error message calls it.
    LazyLibrary(const char* soname, const char* name) : m_pSoname(soname), m_pName(name) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Maps the library the first time; null when it cannot be.
    void* handle() {
        std::call_once(m_kOnce, [this] {
            m_pHandle = dlopen(m_pSoname, RTLD_LAZY | RTLD_LOCAL);
            if (m_pHandle == nullptr) std::fprintf(stderr, "%s cannot be loaded: %s\n", m_pName, dlerror());
            m_bLoaded = m_pHandle != nullptr;
        });
        return m_pHandle;
    }
    // Whether the library is mapped already; maps nothing.
    bool loaded() const { return m_bLoaded.load(); }
    // The library's function of that name (mapping the library), or null.
    template <class F>
    F resolve(const char* symbol) {
        void* library = handle();
        return library != nullptr ? reinterpret_cast<F>(dlsym(library, symbol)) : nullptr;
    }

private:
    const char* m_pSoname;
    const char* m_pName;
    std::once_flag m_kOnce;
    void* m_pHandle = nullptr;
    std::atomic<bool> m_bLoaded{false};
};

}  // namespace oskit

// Defines function() in an unnamed namespace, giving the file's one LazyLibrary of that
// soname, made on first use.
#define OSKIT_LAZY_LIBRARY(function, soname, name)       \
    namespace {                                          \
    oskit::LazyLibrary& function() {                     \
        static oskit::LazyLibrary library(soname, name); \
        return library;                                  \
    }                                                    \
    }

// For loaders that stand in for a library with functions of its own names and
// signatures: the body of such a function, calling the library's function of the same
// name (found once) or, when the library cannot be loaded, giving the fallback.
#define OSKIT_LAZY_CALL(library, name, fallback, ...)                      \
    static const auto real = (library).resolve<decltype(&::name)>(#name); \
    return real != nullptr ? real(__VA_ARGS__) : static_cast<decltype(real(__VA_ARGS__))>(fallback)
// The same for functions without a result: without the library they do nothing.
#define OSKIT_LAZY_CALL_VOID(library, name, ...)                           \
    static const auto real = (library).resolve<decltype(&::name)>(#name); \
    if (real != nullptr) real(__VA_ARGS__)
