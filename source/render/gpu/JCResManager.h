#pragma once
// The registry of GPU resources: resources by name, a least-recently-used list, the
// running total of bytes they hold on the GPU and a memory limit (0: none). When a
// resource grows and the total passes the limit, the least recently used resources are
// freed until a third of the limit has been released; each keeps its object and rebuilds
// its GPU copy on its next use.
//
// Render thread only, except that the script thread reads the total and sets the limit
// (through the script's configuration, before anything is loaded): those two are atomic.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "common/simpList.h"

namespace omsa {

class JCResource;

class JCResManager {
public:
    explicit JCResManager(int limit);
    // Frees every GPU copy; the resource objects stay with their owners.
    ~JCResManager();
    JCResManager(const JCResManager&) = delete;
    JCResManager& operator=(const JCResManager&) = delete;

    void setFreeSize(unsigned limit);
    // Registers r under name (a later registration of the name replaces it); nothing
    // for a null name.
    void addToMap(JCResource* r, const char* name);
    // Frees the named resource's GPU copy, forgets the name and, with deleteObject,
    // deletes the resource. 0 when the name is not registered; 1 at once, changing
    // nothing, while destroyAll runs.
    int delRes(const std::string& name, bool deleteObject);
    // Moves r to the end of the list (a repeated touch of the same resource is free);
    // with restoreIfFreed a freed r restores itself.
    void touchRes(JCResource* r, bool restoreIfFreed);
    // r's size changed: accounts the new size with r protected from the eviction that a
    // growth may start. A size of 0 is accounted only when r is freed.
    void updateRes(JCResource* r);
    void updateSz(JCResource* r);
    // Takes r out of the list and the total and drops its GPU copy (r's own
    // freeRes(!flag)); its state stays. 0 when r is not in the list.
    int freeRes(JCResource* r, bool flag);
    // Frees least recently used resources until at least bytes were released; the
    // bytes released. An internal inconsistency (the protected resource not last)
    // logs an error and throws JCLogicError.
    int freeRes(int bytes);
    // Drops every GPU copy (state freed); each is rebuilt on its next use.
    void freeAll();
    // freeAll, then forgets every name, deleting the resources with deleteObjects.
    void destroyAll(bool deleteObjects);

    uint32_t getUsedSize() const { return m_nUsedSize.load(); }
    int getMemLimit() const { return m_nMemLimit.load(); }
    int getListCount() const { return m_kResList.size(); }
    // The resource registered under name, or null.
    JCResource* getRes(const std::string& name) const;

    // Printed in the eviction log line; 0 for the renderer's manager.
    int32_t m_nNumber = 0;

private:
    // Unlinks r and forgets it as the last touched resource.
    void unlinkRes(JCResource* r);

    std::map<std::string, JCResource*> m_mapRes;
    simpList m_kResList;
    // Held by the freeing operations. Recursive: the resources' own freeRes and their
    // free callbacks run under it and may free or delete other resources.
    std::recursive_mutex m_kListLock;
    std::atomic<uint32_t> m_nUsedSize{0};
    std::atomic<int32_t> m_nMemLimit{0};
    bool m_bDestroying = false;
    JCResource* m_pProtectedRes = nullptr;
    JCResource* m_pLastTouched = nullptr;
};

}  // namespace omsa
