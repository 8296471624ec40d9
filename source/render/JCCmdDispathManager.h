#pragma once
#include <memory>
#include <vector>

#include "render/JCICmdDispatch.h"

namespace omsa {

// The dispatcher table of the renderer: slot i holds the dispatcher of render object i,
// slot 0 the public dispatcher. It owns every dispatcher in it and only grows within a
// script-thread run, since ids are never reused; the slots of deleted objects stay empty.
// Render thread only.
class JCCmdDispathManager {
public:
    // The renderer's shared managers join the table, as pointers it hands to the
    // dispatchers the public dispatcher creates, with the changes that build them.
    JCCmdDispathManager();
    ~JCCmdDispathManager();
    JCCmdDispathManager(const JCCmdDispathManager&) = delete;
    JCCmdDispathManager& operator=(const JCCmdDispathManager&) = delete;

    // Puts d into slot id, deleting a dispatcher already there; an id beyond the table
    // grows it, leaving the slots in between empty. A negative id is refused (d deleted).
    bool pushCmdDispaths(int id, std::unique_ptr<JCICmdDispatch> d);
    // Deletes the dispatcher of slot id; false for slot 0, ids outside the table and
    // empty slots.
    bool deleteCmdDispaths(int id);
    // Deletes every dispatcher and starts over with slot 0 only.
    void reset();

    // Walks the stream from its read position to its write position, handing every
    // record to the dispatcher its first word names.
    bool dispatchRenderCmd(JCMemClass& stream, int frame);
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame);

    int getDispathCount() const { return static_cast<int>(m_vDispaths.size()); }
    // The dispatcher of slot id, or null for an empty slot or an id outside the table.
    JCICmdDispatch* getDispath(int id) const;

private:
    using DispatchFn = bool (JCICmdDispatch::*)(JCMemClass&, int);
    void dispatchLoop(JCMemClass& stream, int frame, DispatchFn fn, const char* idError);
    void putPublicDispath();

    std::vector<std::unique_ptr<JCICmdDispatch>> m_vDispaths;
};

}  // namespace omsa
