#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace omsa {

// A value that several threads read and write: every access goes through its lock, and
// readers get a copy, so a reader never sees a value half written. Every change also
// counts a version, readable without the lock, so that a reader keeping a copy can tell
// that it is still current without taking the lock (refresh).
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
        m_nVersion.fetch_add(1, std::memory_order_release);
    }
    // Changes the value in place under the lock: fn(T&) sees and leaves a whole value.
    template <typename F>
    void update(F&& fn) {
        std::lock_guard<std::mutex> lock(m_kLock);
        fn(m_Value);
        m_nVersion.fetch_add(1, std::memory_order_release);
    }
    // Brings copy up to date when the value changed since version, the version of the
    // copy (0 for none yet: the first call always copies). No lock is taken while nothing
    // changed. True when it copied.
    bool refresh(T& copy, uint64_t& version) const {
        if (version != 0 && m_nVersion.load(std::memory_order_acquire) == version) return false;
        std::lock_guard<std::mutex> lock(m_kLock);
        copy = m_Value;
        version = m_nVersion.load(std::memory_order_relaxed);
        return true;
    }

private:
    mutable std::mutex m_kLock;
    T m_Value{};
    // Starts at 1, so that 0 means "no copy" to refresh.
    std::atomic<uint64_t> m_nVersion{1};
};

}  // namespace omsa
