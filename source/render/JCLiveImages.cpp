/*
 * Keeps a mutex-guarded map from image address to id, so that a handle read from a record becomes
 * a pointer only once it matches an entry.
 */
#include "render/JCLiveImages.h"

namespace omsa {

namespace {
uint64_t handleOf(const JCImage* image) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(image)); }
}  // namespace

void JCLiveImages::add(const JCImage* image, int id) {
    if (image == nullptr) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    m_mapImages[handleOf(image)] = id;
}

void JCLiveImages::remove(const JCImage* image) {
    std::lock_guard<std::mutex> hold(m_kLock);
    // Erasing an address that is not in the map, null included, changes nothing.
    m_mapImages.erase(handleOf(image));
}

JCImage* JCLiveImages::find(uint64_t handle, int id) const {
    std::lock_guard<std::mutex> hold(m_kLock);
    auto it = m_mapImages.find(handle);
    // An image added under 5 and then under 7 keeps just the 7, so a lookup with 5 gives null.
    if (it == m_mapImages.end() || it->second != id) return nullptr;
    return reinterpret_cast<JCImage*>(static_cast<uintptr_t>(handle));
}

void JCLiveImages::clear() {
    std::lock_guard<std::mutex> hold(m_kLock);
    m_mapImages.clear();
}

size_t JCLiveImages::size() const {
    std::lock_guard<std::mutex> hold(m_kLock);
    return m_mapImages.size();
}

}  // namespace omsa
