#include "render/JCCmdDispathManager.h"

#include "common/util/Log.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCBrennRender.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/nodes/JCNode2D.h"
#include "render/JCPublicCmdDispath.h"
#include "render/webgl/JCWebGLRender.h"
#include "render/webgl/WebGLRenderingContext.h"

namespace omsa {

JCCmdDispathManager::JCCmdDispathManager(JCBrennRender* render, const JCRenderManagers& managers)
    : m_pRender(render), m_kManagers(managers) {
    putPublicDispath();
}

JCCmdDispathManager::~JCCmdDispathManager() = default;

void JCCmdDispathManager::putPublicDispath() {
    m_vDispaths.resize(1);
    m_vDispaths[0] = std::make_unique<JCPublicCmdDispath>(this);
}

bool JCCmdDispathManager::pushCmdDispaths(int id, std::unique_ptr<JCICmdDispatch> d) {
    // Ids come from the stream; a negative one would index before the table, a huge one
    // would make it huge.
    if (id < 0 || id >= kMaxDispatchId) {
        LOGE("JCCmdDispathManager::pushCmdDispaths refused the id %d", id);
        return false;
    }
    const size_t slot = static_cast<size_t>(id);
    if (slot >= m_vDispaths.size()) m_vDispaths.resize(slot + 1);
    // The old dispatcher is deleted only after the new one took its place, so that a
    // dispatcher replacing itself from its own handler finds the table consistent.
    std::unique_ptr<JCICmdDispatch> old = std::move(m_vDispaths[slot]);
    m_vDispaths[slot] = std::move(d);
    if (old) forgetReferences(old.get());
    return true;
}

bool JCCmdDispathManager::deleteCmdDispaths(int id) {
    if (id <= 0 || static_cast<size_t>(id) >= m_vDispaths.size() || !m_vDispaths[id]) return false;
    std::unique_ptr<JCICmdDispatch> old = std::move(m_vDispaths[id]);
    forgetReferences(old.get());
    return true;
}

bool JCCmdDispathManager::setRootNode(JCNode2D* node) {
    if (m_pRender == nullptr) return true;
    if (m_pRender->m_pRootNode != nullptr) return false;
    m_pRender->m_pRootNode = node;
    return true;
}

bool JCCmdDispathManager::setFPSNode(JCNode2D* node) {
    if (m_pRender == nullptr) return true;
    if (m_pRender->m_pFPSNode != nullptr) return false;
    m_pRender->m_pFPSNode = node;
    return true;
}

void JCCmdDispathManager::toggleLoadingViewNode(JCNode2D* node) {
    if (m_pRender == nullptr) return;
    m_pRender->m_pLoadingViewNode = m_pRender->m_pLoadingViewNode != nullptr ? nullptr : node;
}

void JCCmdDispathManager::setCurrentWebGL(JCWebGLRender* webgl) {
    if (m_pRender != nullptr) m_pRender->m_pCurrentWebGL = webgl;
}

void JCCmdDispathManager::forgetReferences(JCICmdDispatch* going) {
    // Any record may delete or replace a slot of any kind: whatever the renderer keeps of
    // the dispatcher going is forgotten here, whichever command made it go.
    if (m_pRender != nullptr && static_cast<JCICmdDispatch*>(m_pRender->m_pCurrentWebGL) == going) {
        m_pRender->m_pCurrentWebGL = nullptr;
    }
    if (JCNode2D* node = going->getNode2D()) {
        if (m_pRender != nullptr) {
            if (m_pRender->m_pRootNode == node) m_pRender->m_pRootNode = nullptr;
            if (m_pRender->m_pLoadingViewNode == node) m_pRender->m_pLoadingViewNode = nullptr;
            if (m_pRender->m_pFPSNode == node) m_pRender->m_pFPSNode = nullptr;
        }
        return;
    }
    // A canvas's recorded list that nodes replay goes with the canvas.
    auto* canvas = dynamic_cast<JCHtml5Render*>(going);
    if (canvas == nullptr) return;
    // Only this canvas's entry: the registry may hold another canvas under the id.
    JCHtml5RenderManager* registry = m_kManagers.m_pHtml5RenderManager;
    if (registry != nullptr && registry->getHtml5Render(canvas->getID()) == canvas) {
        registry->removeHtml5Render(canvas->getID());
    }
    if (m_pRender != nullptr && m_pRender->getMainCanvasID() == canvas->getID()) m_pRender->setMainCanvasID(0);
    const JCMemClass* list = canvas->getContext()->getSaveCmd();
    for (const std::unique_ptr<JCICmdDispatch>& d : m_vDispaths) {
        if (!d) continue;
        if (JCNode2D* node = d->getNode2D()) node->forgetCustomList(list);
    }
}

void JCCmdDispathManager::reset() {
    // Moved out first: a dispatcher deleted here may be the one whose handler called reset.
    std::vector<std::unique_ptr<JCICmdDispatch>> old;
    old.swap(m_vDispaths);
    old.clear();
    putPublicDispath();
}

void JCCmdDispathManager::restartJSThread() {
    for (const std::unique_ptr<JCICmdDispatch>& d : m_vDispaths) {
        if (d) d->restartJSThread();
    }
}

JCICmdDispatch* JCCmdDispathManager::getDispath(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_vDispaths.size()) return nullptr;
    return m_vDispaths[id].get();
}

bool JCCmdDispathManager::dispatchRenderCmd(JCMemClass& stream, int frame) {
    dispatchLoop(stream, frame, &JCICmdDispatch::dispatchRenderCmd,
                 "JCCmdDispathManager::dispatchRenderCmd dispatchRenderCmd id error");
    return true;
}

bool JCCmdDispathManager::dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) {
    dispatchLoop(stream, frame, &JCICmdDispatch::dispatchRenderCmdWhenLostedDevice,
                 "JCCmdDispathManager::dispatchRenderCmdWhenLostedDevice id error");
    return true;
}

void JCCmdDispathManager::dispatchLoop(JCMemClass& stream, int frame, DispatchFn fn,
                                       const char* idError) {
    // A WebGL context takes GL's state over for its records; any other record, and the
    // drawing after the stream, finds the 2D renderer's baseline again.
    WebGLRenderingContext* gl = m_kManagers.m_pWebGLContext;
    while (stream.m_pBuffer != nullptr && stream.m_nReadPos < stream.m_nDataSize) {
        // A trailing partial word is no record: the dispatch of this stream ends there.
        if (!cmdRecordFits(stream, 4)) break;
        const int32_t id = cmdRead<int32_t>(stream, 0);
        stream.m_nReadPos += 4;
        if (id < 0 || static_cast<size_t>(id) >= m_vDispaths.size()) {
            LOGE_LIMITED(m_kIdErrorLog, "%s", idError);
            continue;
        }
        // An empty slot consumes only the id; the command word is read next as an id.
        JCICmdDispatch* d = m_vDispaths[id].get();
        if (d == nullptr) continue;
        if (gl != nullptr && gl->getGLStateHolder() != nullptr &&
            static_cast<JCICmdDispatch*>(gl->getGLStateHolder()) != d) {
            gl->releaseGLState();
        }
        // The dispatcher may reset the table (and so delete itself): it is not used after.
        (d->*fn)(stream, frame);
    }
    if (gl != nullptr) gl->releaseGLState();
}

}  // namespace omsa
