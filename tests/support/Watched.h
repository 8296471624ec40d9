#pragma once
// A screen, view or toast a test observes without keeping it alive: a weak reference
// used as the object itself. Each use takes the object for that use only, so what keeps
// it on screen is the program's own doing; one that has gone fails the test, where a
// reference of the test's own would have hidden the fault of its lifetime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace omsa_test {

template <class T>
class Watched {
public:
    Watched() = default;
    template <class U>
    Watched(const std::shared_ptr<U>& object) : m_pObject(object) {}  // NOLINT: used as the object

    // The object for one use; a test that uses it after it has gone fails, and stops
    // (the use may be on the main thread, where nothing can be carried on).
    std::shared_ptr<T> lock() const {
        std::shared_ptr<T> object = m_pObject.lock();
        if (!object) {
            ADD_FAILURE() << "the object the test watches has gone";
            std::abort();
        }
        return object;
    }
    // Its address, to compare with.
    T* get() const { return lock().get(); }
    std::shared_ptr<T> operator->() const { return lock(); }
    operator std::shared_ptr<T>() const { return lock(); }  // NOLINT: used as the object
    // Whether it is still there (true) or has gone.
    explicit operator bool() const { return !m_pObject.expired(); }
    bool expired() const { return m_pObject.expired(); }
    std::weak_ptr<T> weak() const { return m_pObject; }

    template <class U>
    friend bool operator==(const Watched& watched, const std::shared_ptr<U>& object) {
        return watched.m_pObject.lock() == object;
    }

private:
    std::weak_ptr<T> m_pObject;
};

template <class U>
Watched(const std::shared_ptr<U>&) -> Watched<U>;

}  // namespace omsa_test
