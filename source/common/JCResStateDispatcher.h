#pragma once
#include <functional>
#include <vector>

namespace omsa {

// The load state of a resource that can be dropped and rebuilt (GPU resources, file
// loaders), with the callbacks waiting for it to become ready, fail or be freed.
// Moving to a state takes that state's callbacks out of the object before calling
// them, so a callback may register new ones (they wait for the next change).
// Not thread-safe: each resource is driven from one thread.
class JCResStateDispatcher {
public:
    enum ResState { STATE_NONE = 0, STATE_READY = 1, STATE_FREED = 2, STATE_ERROR = 3 };

    using ReadyCB = std::function<void(JCResStateDispatcher*)>;
    using ErrorCB = std::function<void(JCResStateDispatcher*, int)>;
    using FreeCB = std::function<void(JCResStateDispatcher*)>;

    JCResStateDispatcher() = default;
    JCResStateDispatcher(const JCResStateDispatcher&) = delete;
    JCResStateDispatcher& operator=(const JCResStateDispatcher&) = delete;

    // Reloads the resource; the base has nothing to reload and returns 0.
    virtual int restoreRes();

    // Stores s; ready (1) runs and drops the ready callbacks and drops the error ones,
    // error (3) runs the error callbacks with the error code and drops both lists,
    // freed (2) runs and drops the free callbacks.
    void setState(ResState s);
    // Ready: called at once. None: queued. Freed or failed: queued, and the resource
    // goes back to none and restores itself.
    void setOnReadyCB(const ReadyCB& fn);
    // Failed: queued, and the resource goes back to none and restores itself. None:
    // queued. Ready or freed: dropped.
    void setOnErrorCB(const ErrorCB& fn);
    // Freed: called at once. Failed: back to none and queued. Otherwise queued.
    void setOnFreeCB(const FreeCB& fn);

    ResState getState() const { return m_nState; }
    int getErrorCode() const { return m_nErrorCode; }

protected:
    // Not virtual: resources are deleted through their own type.
    ~JCResStateDispatcher() = default;

    std::vector<ReadyCB> m_vOnReady;
    std::vector<ErrorCB> m_vOnError;
    std::vector<FreeCB> m_vOnFree;
    ResState m_nState = STATE_NONE;
    int m_nErrorCode = 0;
};

}  // namespace omsa
