#pragma once
#include <mutex>
#include <utility>

namespace omsa {

// A value that several threads read and write: every access goes through its lock, and
// readers get a copy, so a reader never sees a value half written.
template <typename T>
class JCLocked {
public:
    JCLocked() = default;
    explicit JCLocked(T value) : m_Value(std::move(value)) {}
    JCLocked(const JCLocked&) = delete;
    JCLocked& operator=(const JCLocked&) = delete;

    T get() const {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_Value;
    }
    void set(T value) {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_Value = std::move(value);
    }
    // Changes the value in place under the lock: fn(T&) sees and leaves a whole value.
    template <typename F>
    void update(F&& fn) {
        std::lock_guard<std::mutex> lock(m_kLock);
        fn(m_Value);
    }

private:
    mutable std::mutex m_kLock;
    T m_Value{};
};

}  // namespace omsa
