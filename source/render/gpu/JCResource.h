#pragma once
// A GPU-backed resource that a JCResManager counts: the bytes it holds on the GPU, its
// place in the manager's least-recently-used list (the ListNode part) and the virtual
// operations restore, free and touch. Render thread only.
#include <cstdint>

#include "common/JCResStateDispatcher.h"
#include "common/ListNode.h"

namespace omsa {

class JCResManager;

class JCResource : public JCResStateDispatcher, public ListNode {
public:
    JCResource() = default;
    // Leaves the manager's list and total for good.
    ~JCResource() override;

    // Rebuilds the GPU copy; the base has none and returns 0.
    int restoreRes() override;
    // Drops the GPU copy; the base holds none.
    virtual void freeRes(bool);
    // Marks the resource as used now (the end of the manager's list); restores it too
    // when restoreIfFreed is set and it was freed. Nothing without a manager.
    virtual void touch(bool restoreIfFreed);

    // Reports the bytes the resource now holds; a change reaches the manager, which may
    // free other resources to stay under its limit.
    void setResSize(int size);
    int getResSize() const { return m_nResSize; }
    // The bytes the manager's total includes for this resource.
    int getAccountedSize() const { return m_nAccountedSize; }
    JCResManager* getResManager() const { return m_pResManager; }

protected:
    friend class JCResManager;

    int32_t m_nAccountedSize = 0;
    int32_t m_nResSize = 0;
    // Null for resources nobody counts (atlas pages).
    JCResManager* m_pResManager = nullptr;
};

}  // namespace omsa
