#include "render/images/JCImageManager.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "common/util/JCMaskCredentials.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/images/JCImage.h"

namespace omsa {

namespace {

// Ids come from getImageID, but reach the render side through the command stream: a
// garbage id must not make the list gigabytes long.
constexpr int kMaxImageID = 1 << 22;

}  // namespace

JCImageManager::JCImageManager(Clock clock) : m_fnClock(std::move(clock)) {}

JCImageManager::~JCImageManager() { resetRenderThread(); }

int64_t JCImageManager::now() const {
    return m_fnClock ? m_fnClock() : static_cast<int64_t>(tmGetCurms());
}

// ---- Script thread ----

int JCImageManager::getImageID() {
    std::lock_guard<std::recursive_mutex> lock(m_kIDLock);
    auto freeID = std::find(m_vIDs.begin(), m_vIDs.end(), -1);
    if (freeID != m_vIDs.end()) {
        *freeID = static_cast<int32_t>(freeID - m_vIDs.begin());
        return *freeID;
    }
    const int id = m_nNextID++;
    m_vIDs.push_back(id);
    return id;
}

void JCImageManager::removeImageID(int id) {
    std::lock_guard<std::recursive_mutex> lock(m_kIDLock);
    if (id >= 0 && static_cast<size_t>(id) < m_vIDs.size()) m_vIDs[static_cast<size_t>(id)] = -1;
}

void JCImageManager::resetJSThread() {
    std::lock_guard<std::recursive_mutex> lock(m_kIDLock);
    m_vIDs.clear();
    m_nNextID = 0;
}

// ---- Render thread ----

bool JCImageManager::setImage(int id, JCImage* image) {
    if (image == nullptr) return false;
    if (id < 0 || id >= kMaxImageID) {
        LOGE("JCImageManager::setImage error id=%d", id);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    const auto slot = static_cast<size_t>(id);
    if (slot >= m_vImages.size()) m_vImages.resize(slot + 1);
    if (m_vImages[slot].get() == image) {
        // The script image has given the image it handed over before new pixels (a new
        // load, or new pixels of its own): the GPU copy holds the old ones. The image is
        // placed and uploaded anew at its next draw, and waits for it as a new one does.
        image->dropDisplayRes();
        image->m_nRegisterTime = now();
        m_mapPending[id] = image;
        return true;
    }
    if (m_vImages[slot]) {
        // Neither image is dropped: the new one may still be in the script's hands.
        LOGE("JCImageManager::setImage error m_vImages[%d] != NULL", id);
        return false;
    }
    m_vImages[slot].reset(image);
    // The image handed over by address is no longer its record's.
    m_kLiveImages.taken(image);
    image->setImageID(id);
    image->m_nRegisterTime = now();
    m_mapPending[id] = image;
    return true;
}

JCImage* JCImageManager::getImage(int id) {
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    if (id < 0 || static_cast<size_t>(id) >= m_vImages.size()) return nullptr;
    return m_vImages[static_cast<size_t>(id)].get();
}

int JCImageManager::deleteImage(int id) {
    if (id == -1) return 0;
    std::unique_ptr<JCImage> image;
    {
        std::lock_guard<std::mutex> lock(m_kImagesLock);
        if (id >= 0 && static_cast<size_t>(id) < m_vImages.size()) {
            image = std::move(m_vImages[static_cast<size_t>(id)]);
            m_mapPending.erase(id);
        }
    }
    // Its address names nothing from here on.
    if (image) m_kLiveImages.remove(image.get());
    // Deleted outside the lock: a report on the script thread need not wait for the GL
    // work of its texture.
    image.reset();
    removeImageID(id);
    return 1;
}

void JCImageManager::removeImageFromMap(int id) {
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    m_mapPending.erase(id);
}

void JCImageManager::setReleaseSpaceTime(int ms) {
    {
        std::lock_guard<std::mutex> lock(m_kImagesLock);
        m_nReleaseSpaceTime = ms;
    }
    LOGI("JCImageManager::setReleaseSpaceTime=%d", ms);
}

int JCImageManager::getReleaseSpaceTime() const {
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    return m_nReleaseSpaceTime;
}

void JCImageManager::update() {
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    if (m_mapPending.empty()) return;
    const int64_t t = now();
    for (auto it = m_mapPending.begin(); it != m_mapPending.end();) {
        JCImage* image = it->second;
        if (t - image->m_nRegisterTime > m_nReleaseSpaceTime) {
            image->releaseBitmapData();
            it = m_mapPending.erase(it);
        } else {
            ++it;
        }
    }
}

void JCImageManager::resetRenderThread() {
    std::vector<std::unique_ptr<JCImage>> images;
    {
        std::lock_guard<std::mutex> lock(m_kImagesLock);
        images.swap(m_vImages);
        m_mapPending.clear();
    }
    for (const auto& image : images) {
        if (image) m_kLiveImages.remove(image.get());
    }
    images.clear();
}

// ---- Either thread ----

void JCImageManager::printCorpseImages(const char*) {
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    int64_t total = 0;
    for (const auto& image : m_vImages) {
        if (!image) continue;
        int memorySize = 0;
        std::string url;
        if (!image->getHeldPixels(memorySize, url)) continue;
        LOGI("image id=%d,memorySize=%d,url=%s\n", image->getImageID(), memorySize, urlForLog(url.c_str()).c_str());
        total += memorySize;
    }
    LOGI("memory size count=%d", static_cast<int>(std::min<int64_t>(total, INT_MAX)));
}

int JCImageManager::getPendingCount() {
    std::lock_guard<std::mutex> lock(m_kImagesLock);
    return static_cast<int>(m_mapPending.size());
}

}  // namespace omsa
