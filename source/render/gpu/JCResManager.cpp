/*
 * Keeps a byte total in step with a list ordered from least to most recently used. A size change
 * enters through updateRes, which moves the resource to the tail and protects it; updateSz then
 * books the difference and may evict from the head. Evicted resources leave the list and the total
 * but stay registered by name, so the map and the list can hold different resources. Resource
 * callbacks can re-enter the manager, hence sizes are settled before most of them.
 */
#include "render/gpu/JCResManager.h"

#include "common/JCLogicError.h"
#include "common/util/Log.h"
#include "render/gpu/JCResource.h"

namespace omsa {

namespace {

JCResource* asRes(ListNode* node) { return static_cast<JCResource*>(node); }

}  // namespace

JCResManager::JCResManager(int limit) : m_nMemLimit(limit) {}

JCResManager::~JCResManager() {
    // Set before freeing, so that a delRes reached from a callback leaves the map alone.
    m_bDestroying = true;
    freeAll();
    m_mapRes.clear();
}

void JCResManager::setFreeSize(unsigned limit) { m_nMemLimit = static_cast<int32_t>(limit); }

void JCResManager::addToMap(JCResource* r, const char* name) {
    if (name == nullptr) return;
    m_mapRes[name] = r;
}

JCResource* JCResManager::getRes(const std::string& name) const {
    auto it = m_mapRes.find(name);
    return it == m_mapRes.end() ? nullptr : it->second;
}

int JCResManager::delRes(const std::string& name, bool deleteObject) {
    if (m_bDestroying) return 1;
    auto it = m_mapRes.find(name);
    if (it == m_mapRes.end()) return 0;
    JCResource* r = it->second;
    // Cleared here as well because freeRes returns early for a resource that is not linked.
    r->m_nResSize = 0;
    freeRes(r, true);
    // Erased before the delete: a texture's destructor calls delRes with its own name and must
    // find nothing.
    m_mapRes.erase(it);
    if (deleteObject) delete r;
    return 1;
}

void JCResManager::unlinkRes(JCResource* r) {
    m_kResList.remove(r);
    // Otherwise the next touch of r would pass for a repeat and leave it off the list.
    if (m_pLastTouched == r) m_pLastTouched = nullptr;
}

void JCResManager::touchRes(JCResource* r, bool restoreIfFreed) {
    if (r != m_pLastTouched) {
        m_pLastTouched = r;
        m_kResList.push_back(r);
    }
    if (restoreIfFreed && r->getState() == JCResStateDispatcher::STATE_FREED) r->restoreRes();
}

void JCResManager::updateRes(JCResource* r) {
    if (r->m_nResSize == 0) return;
    // Forgotten again however updateSz ends, the internal error's exception included.
    struct Unprotect {
        JCResource*& protectedRes;
        ~Unprotect() { protectedRes = nullptr; }
    } unprotect{m_pProtectedRes};
    m_pProtectedRes = r;
    // Must precede updateSz: eviction throws if it meets the protected resource anywhere but at
    // the tail.
    touchRes(r, false);
    updateSz(r);
}

void JCResManager::updateSz(JCResource* r) {
    const int32_t diff = r->m_nResSize - r->m_nAccountedSize;
    // A negative difference wraps, so the unsigned addition subtracts: going from 500 to 400 bytes
    // lowers the total by 100.
    m_nUsedSize += static_cast<uint32_t>(diff);
    r->m_nAccountedSize = r->m_nResSize;
    const uint32_t limit = static_cast<uint32_t>(m_nMemLimit.load());
    // Only growth evicts. With a limit of 300 and a total of 310, at least 100 bytes are asked
    // for, not just the excess 10.
    if (diff > 0 && limit != 0 && m_nUsedSize.load() > limit) freeRes(static_cast<int>(limit / 3));
}

int JCResManager::freeRes(JCResource* r, bool flag) {
    if (!r->isLinked()) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_kListLock);
    unlinkRes(r);
    m_nUsedSize -= static_cast<uint32_t>(r->m_nAccountedSize);
    r->m_nAccountedSize = 0;
    r->m_nResSize = 0;
    r->freeRes(!flag);
    return 1;
}

int JCResManager::freeRes(int bytes) {
    std::lock_guard<std::recursive_mutex> hold(m_kListLock);
    const int before = m_kResList.size();
    int sum = 0;
    // Always from the head: each resource freed leaves the list, and its callbacks may
    // take others out too, so no pointer into the list is kept across them.
    while (!m_kResList.empty()) {
        JCResource* r = asRes(m_kResList.front());
        if (r == m_pProtectedRes) {
            // Head and tail at once means nothing else is left to free, so the loop ends even if
            // bytes was not reached.
            if (m_kResList.back() == r) break;
            LOGE("被保护资源不在最后一个？");
            throw JCLogicError("JCResManager::freeRes: the protected resource is not last in the list");
        }
        // Saved first, since a texture's freeRes zeroes the accounted size itself.
        const int32_t size = r->m_nAccountedSize;
        r->m_nAccountedSize = 0;
        r->m_nResSize = 0;
        r->freeRes(true);
        if (m_pLastTouched == r) m_pLastTouched = nullptr;
        // Out of the total at once, so that the total stays true whatever follows.
        m_nUsedSize -= static_cast<uint32_t>(size);
        r->setState(JCResStateDispatcher::STATE_FREED);
        unlinkRes(r);
        sum += size;
        // Tested after each release, so the sum may overshoot: asked for 100, sizes 60 and 70 give
        // 130.
        if (sum >= bytes) break;
    }
    LOGI("freeRes(%d):Total:%d,left:%d,clearedMem:%d\n", m_nNumber, before, m_kResList.size(), sum);
    return sum;
}

void JCResManager::freeAll() {
    std::lock_guard<std::recursive_mutex> hold(m_kListLock);
    while (!m_kResList.empty()) {
        JCResource* r = asRes(m_kResList.front());
        r->m_nResSize = 0;
        r->freeRes(!m_bDestroying);
        // Out of the total, so nothing is accounted for it any more.
        r->m_nAccountedSize = 0;
        r->setState(JCResStateDispatcher::STATE_FREED);
        unlinkRes(r);
    }
    m_pLastTouched = nullptr;
    m_nUsedSize = 0;
}

void JCResManager::destroyAll(bool deleteObjects) {
    m_bDestroying = true;
    freeAll();
    if (deleteObjects) {
        // Taken out first: a resource's destructor may reach back into the manager.
        std::map<std::string, JCResource*> all = std::move(m_mapRes);
        m_mapRes.clear();
        // freeAll has already unlinked these, so their destructors find nothing left to account.
        for (auto& [name, r] : all) delete r;
    }
    m_mapRes.clear();
    m_nUsedSize = 0;
    m_bDestroying = false;
}

}  // namespace omsa
