/*
 * Maps an image's address to the id it was handed over under and a flag for whether it was taken.
 * An address from a record is only compared as a key; it becomes a pointer again once a live entry
 * under the same id matches. One lock guards the map in each method.
 */
#include "render/images/JCLiveImages.h"

#include <vector>

#include "render/images/JCImage.h"

namespace omsa {

namespace {
uint64_t handleOf(const JCImage* image) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(image)); }
}  // namespace

JCLiveImages::~JCLiveImages() { freeUntaken(); }

void JCLiveImages::add(JCImage* image, int id) {
    if (image == nullptr) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    // A new entry starts untaken. For an image already listed only the id changes, so one that was
    // taken stays taken and is not freed here.
    m_mapImages[handleOf(image)].id = id;
}

void JCLiveImages::taken(const JCImage* image) {
    std::lock_guard<std::mutex> hold(m_kLock);
    auto it = m_mapImages.find(handleOf(image));
    if (it != m_mapImages.end()) it->second.taken = true;
}

void JCLiveImages::remove(const JCImage* image) {
    std::lock_guard<std::mutex> hold(m_kLock);
    m_mapImages.erase(handleOf(image));
}

JCImage* JCLiveImages::find(uint64_t handle, int id) const {
    std::lock_guard<std::mutex> hold(m_kLock);
    auto it = m_mapImages.find(handle);
    if (it == m_mapImages.end() || it->second.id != id) return nullptr;
    return reinterpret_cast<JCImage*>(static_cast<uintptr_t>(handle));
}

size_t JCLiveImages::freeUntaken() {
    std::vector<JCImage*> untaken;
    {
        std::lock_guard<std::mutex> hold(m_kLock);
        for (auto it = m_mapImages.begin(); it != m_mapImages.end();) {
            if (it->second.taken) {
                ++it;
                continue;
            }
            untaken.push_back(reinterpret_cast<JCImage*>(static_cast<uintptr_t>(it->first)));
            // The entry goes before the delete, so find() cannot hand out an image that is about
            // to end.
            it = m_mapImages.erase(it);
        }
    }
    // Deleted outside the lock: an image's end may release its texture.
    for (JCImage* image : untaken) delete image;
    return untaken.size();
}

size_t JCLiveImages::size() const {
    std::lock_guard<std::mutex> hold(m_kLock);
    return m_mapImages.size();
}

}  // namespace omsa
