#pragma once
#include <memory>
#include <vector>

#include "common/util/JCLogRateLimit.h"
#include "render/JCICmdDispatch.h"
#include "render/JCRenderManagers.h"

namespace omsa {

class JCBrennRender;
class JCNode2D;
class JCWebGLRender;

// The dispatcher table of the renderer: slot i holds the dispatcher of render object i,
// slot 0 the public dispatcher. It owns every dispatcher in it and only grows within a
// script-thread run, since ids are never reused; the slots of deleted objects stay empty.
// Render thread only.
class JCCmdDispathManager {
public:
    // A table with the public dispatcher in slot 0. The renderer gives itself and its
    // managers; a table without a renderer resets itself where the renderer would clear
    // all its data.
    explicit JCCmdDispathManager(JCBrennRender* render = nullptr, const JCRenderManagers& managers = {});
    ~JCCmdDispathManager();
    JCCmdDispathManager(const JCCmdDispathManager&) = delete;
    JCCmdDispathManager& operator=(const JCCmdDispathManager&) = delete;

    // The ids a dispatcher may take are below this. Ids come from the command stream, and
    // the table grows to the largest one: a garbage id must not make it gigabytes long.
    static constexpr int kMaxDispatchId = 1 << 22;
    // Puts d into slot id, deleting a dispatcher already there; an id beyond the table
    // grows it, leaving the slots in between empty. A negative id, or one of
    // kMaxDispatchId or more, is refused (logged, d deleted).
    bool pushCmdDispaths(int id, std::unique_ptr<JCICmdDispatch> d);
    // Deletes the dispatcher of slot id; false for slot 0, ids outside the table and
    // empty slots.
    bool deleteCmdDispaths(int id);
    // Deletes every dispatcher and starts over with slot 0 only.
    void reset();

    // Walks the stream from its read position to its write position, handing every
    // record to the dispatcher its first word names. A word that names no dispatcher is
    // skipped with an error line, written at most once a second (a garbage stream holds
    // one in nearly every word, every frame).
    bool dispatchRenderCmd(JCMemClass& stream, int frame);
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame);

    int getDispathCount() const { return static_cast<int>(m_vDispaths.size()); }
    // The dispatcher of slot id, or null for an empty slot or an id outside the table.
    JCICmdDispatch* getDispath(int id) const;
    // Calls restartJSThread of every dispatcher, in slot order.
    void restartJSThread();

    // What the public dispatcher asks of the renderer that owns the table; without a
    // renderer they do nothing. The root and FPS nodes are set once: false, with nothing
    // changed, when the renderer has one already. The loading view toggles: a set one is
    // forgotten whatever the node.
    bool setRootNode(JCNode2D* node);
    bool setFPSNode(JCNode2D* node);
    void toggleLoadingViewNode(JCNode2D* node);
    // The WebGL context whose viewport starts every frame.
    void setCurrentWebGL(JCWebGLRender* webgl);

    // The renderer that owns the table (not owned; null for a table of its own).
    JCBrennRender* const m_pRender;
    const JCRenderManagers m_kManagers;

private:
    using DispatchFn = bool (JCICmdDispatch::*)(JCMemClass&, int);
    void dispatchLoop(JCMemClass& stream, int frame, DispatchFn fn, const char* idError);
    void putPublicDispath();
    // Called with a dispatcher about to be deleted: the renderer's node references, its
    // current WebGL context and main canvas id, the canvas registry's entry and the
    // nodes' replay lists that name it are cleared, so none is left dangling.
    void forgetReferences(JCICmdDispatch* going);

    std::vector<std::unique_ptr<JCICmdDispatch>> m_vDispaths;
    JCLogRateLimit m_kIdErrorLog;
};

}  // namespace omsa
