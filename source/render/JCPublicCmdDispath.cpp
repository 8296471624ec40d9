/*
 * Executes the records addressed to slot 0 of the render stream. One record is taken per call, its
 * command number picks a handler from a table of member functions, and the handler reads its
 * fields in record order and then acts through the dispatcher table, the renderer or one of the
 * managers. The create commands build a dispatcher and hand it to the table, which owns it from
 * then on; plain pointers kept elsewhere have to follow that ownership. A refused id or an absent
 * manager is answered with true, so the stream goes on.
 */
#include "render/JCPublicCmdDispath.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/util/JCLogRateLimit.h"
#include "common/util/Log.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCBrennRender.h"
#include "render/gpu/JCBufferManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/graphics/JCGraphicsCmdDispath.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/images/JCLiveImages.h"
#include "render/nodes/JCNode2DCmdDispath.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"
#include "render/hud/JCPerfHUD.h"
#include "render/gpu/JCShaderDefine.h"
#include "render/gpu/JCShaderManager.h"
#include "render/webgl/JCWebGLRender.h"

namespace omsa {

// Both this table and the handler declarations are expanded from one command list, so a command
// cannot have one without the other. The entries stand in list order and the id argument is unused
// here, while dispatchRenderCmd indexes by command number: the ids in the list must therefore
// count up from 0 without gaps, or a command would reach another command's handler.
const JCPublicCmdDispath::Handler JCPublicCmdDispath::g_svProcFunctions[kPublicCmdCount] = {
#define OMSA_X(id, name, args) &JCPublicCmdDispath::_rendercmd_##name,
    OMSA_PUBLIC_CMDS(OMSA_X)
#undef OMSA_X
};

// The table is kept as a plain pointer and not owned; it has to outlive this dispatcher.
JCPublicCmdDispath::JCPublicCmdDispath(JCCmdDispathManager* table) : m_pCmdDispathManager(table) {}

// Runs at most one command per call. When take yields no record the result is still true, so false
// means that a handler ran and reported a failure. The command number becomes an index with no
// further test, so kPublicStream has to hold take to numbers below kPublicCmdCount.
bool JCPublicCmdDispath::dispatchRenderCmd(JCMemClass& stream, int) {
    JCCmdReader r;
    if (!JCCmdReader::take(stream, kPublicStream, r)) return true;
    const uint32_t cmd = r.cmd();
    if (!(this->*g_svProcFunctions[cmd])(r)) {
        // The handler of command 0 may have deleted this dispatcher: only the stack is used.
        LOGE("JCPublicCmdDispath::dispatchRenderCmd Fail to execute public command : %d ", static_cast<int>(cmd));
        return false;
    }
    return true;
}

// An empty slot gives null, otherwise the dispatcher in the slot answers through getNode2D. The
// commands that set the root, FPS and loading-view nodes pass the result on as it is, null
// included.
JCNode2D* JCPublicCmdDispath::nodeAt(int id) const {
    JCICmdDispatch* d = m_pCmdDispathManager->getDispath(id);
    return d ? d->getNode2D() : nullptr;
}

// ---- The script thread's start ----

bool JCPublicCmdDispath::_rendercmd_startJSThread(JCCmdReader&) {
    // Clearing the render side resets the table, which deletes this dispatcher: nothing
    // of it is used after.
    JCCmdDispathManager* table = m_pCmdDispathManager;
    // This comes before the clearing, because the clearing empties the slots of the table.
    table->restartJSThread();
    // A renderer clears the table along with its own data; without a renderer the table has to be
    // reset directly.
    if (table->m_pRender != nullptr) {
        table->m_pRender->clearAllData();
    } else {
        table->reset();
    }
    return true;
}

// ---- Images ----

bool JCPublicCmdDispath::_rendercmd_createImage(JCCmdReader& r) {
    const int32_t id = r.i();
    const uint64_t handle = r.h();
    // The handle is bytes the script can write: only an image the script side handed
    // over under this id is taken.
    const JCLiveImages* live = m_pCmdDispathManager->m_kManagers.m_pLiveImages;
    // With no registry of live images the handle cannot be confirmed, so the result is null just
    // as for an unknown handle. The handle itself is not turned into a pointer here; the pointer
    // used below is the one the registry returns.
    JCImage* image = live != nullptr ? live->find(handle, id) : nullptr;
    if (image == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createImage the record for image %d names no image handed over", id);
        // Of all the handlers, this is the one that reports a failure; dispatchRenderCmd logs the
        // command number and passes the false on.
        return false;
    }
    // The manager logs an id it refuses and a slot taken by another image; the image it
    // holds, sent again by a second load, it takes with its new pixels. The record has
    // served either way.
    if (JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager) images->setImage(id, image);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteImage(JCCmdReader& r) {
    const int32_t id = r.i();
    if (JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager) images->deleteImage(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setImageReleaseSpaceTime(JCCmdReader& r) {
    const int32_t ms = r.i();
    if (JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager) images->setReleaseSpaceTime(ms);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_ImageEnableMerageInAtlas(JCCmdReader& r) {
    const int32_t id = r.i();
    const int32_t flag = r.i();
    JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager;
    // An id without an image is ignored. The flag counts as set when it is above zero, so -1
    // clears it, whereas setMemoryCanvasClip takes every nonzero value as set.
    if (JCImage* image = images ? images->getImage(id) : nullptr) image->m_bMergeInAtlas = flag > 0;
    return true;
}

bool JCPublicCmdDispath::_rendercmd_ImageReleaseTexture(JCCmdReader& r) {
    const int32_t id = r.i();
    JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager;
    // The id stays registered with the manager; removing the image itself is what deleteImage asks
    // for.
    if (JCImage* image = images ? images->getImage(id) : nullptr) image->releaseTexture();
    return true;
}

// ---- Canvases ----

JCHtml5Render* JCPublicCmdDispath::canvasAt(int id) const {
    // The cast tells canvases from the other kinds of dispatcher: an empty slot, or one that holds
    // a node or a WebGL context, gives null, and the callers then ignore the command.
    return dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(id));
}

// Builds the canvas, gives it to the table and enters a plain pointer to it in the canvas
// registry. The old registration is removed first, then the table takes the canvas, and the new
// registration comes last, so the registry does not point at a canvas the table has replaced or
// refused.
bool JCPublicCmdDispath::_rendercmd_createHtml5Context(JCCmdReader& r) {
    const int32_t id = r.i();
    // Id 0 would aim at the slot of this dispatcher, whose handler is running.
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createHtml5Context refused the canvas id %d", id);
        return true;
    }
    const JCRenderManagers& m = m_pCmdDispathManager->m_kManagers;
    // The bound applies to ids that are not registered yet. Making an existing canvas again is
    // allowed even when the registry is full, since it replaces one and leaves the count as it
    // was.
    if (m.m_pHtml5RenderManager != nullptr && m.m_pHtml5RenderManager->getHtml5Render(id) == nullptr &&
        m.m_pHtml5RenderManager->size() >= JCHtml5RenderManager::kMaxCanvases) {
        LOGE_LIMITED(m_kCanvasCountLog,
                     "JCPublicCmdDispath::_rendercmd_createHtml5Context refused the canvas id %d: there are %zu "
                     "canvases, the most a script may make",
                     id, JCHtml5RenderManager::kMaxCanvases);
        return true;
    }
    auto canvas = std::make_unique<JCHtml5Render>(id, m.m_pResManager, m.m_pImageManager, m.m_p2DShaderManager,
                                                  m.m_pHtml5RenderManager, m.m_pTextManager, m.m_pFontManager);
    // Taken before the move below, which leaves canvas empty. After the move it may be used once
    // the push has succeeded, because a refused canvas has no owner in the table.
    JCHtml5Render* made = canvas.get();
    // The canvas is set up completely while it is still owned here, before the table can send
    // commands to it.
    made->setScriptMeshSources(m.m_pBufferManager, m.m_pShaderManager);
    made->setDispatchTable(m_pCmdDispathManager);
    // Whatever the slot held goes, and the registry must not keep it.
    if (m.m_pHtml5RenderManager != nullptr) m.m_pHtml5RenderManager->removeHtml5Render(id);
    // After a refused push the id stays out of the registry: the old entry is already gone and the
    // new one is not made.
    if (!m_pCmdDispathManager->pushCmdDispaths(id, std::move(canvas))) return true;
    if (m.m_pHtml5RenderManager != nullptr) m.m_pHtml5RenderManager->pushHtml5Render(id, made);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteHtml5Context(JCCmdReader& r) {
    const int32_t id = r.i();
    // The registry lets go of its pointer before the table deletes the canvas, so it holds no
    // pointer to a deleted object in between.
    if (JCHtml5RenderManager* canvases = m_pCmdDispathManager->m_kManagers.m_pHtml5RenderManager) {
        canvases->removeHtml5Render(id);
    }
    m_pCmdDispathManager->deleteCmdDispaths(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setContextType(JCCmdReader& r) {
    const int32_t id = r.i();
    const int32_t type = r.i();
    JCHtml5Render* canvas = canvasAt(id);
    if (canvas == nullptr) return true;
    // A main canvas that takes another type begins to count as off-screen, so its present size has
    // to fit the pixel bound first. A canvas that is already off-screen is not checked again, and
    // a refusal leaves the type unchanged.
    JCHtml5Context* context = canvas->getContext();
    if (type != CANVAS_TYPE_MAIN && context->getCanvasType() == CANVAS_TYPE_MAIN &&
        !offscreenFits("_rendercmd_setContextType", id, context->getWidth(), context->getHeight())) {
        return true;
    }
    canvas->setCanvasType(static_cast<CANVAS_TYPE>(type));
    // setMainCanvasScaleInfo asks the renderer, not the table, for the main canvas, so the
    // renderer has to learn the id here.
    if (type == CANVAS_TYPE_MAIN) {
        if (JCBrennRender* render = m_pCmdDispathManager->m_pRender) render->setMainCanvasID(id);
    }
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setHtml5CanvasSize(JCCmdReader& r) {
    const int32_t id = r.i();
    const int32_t width = r.i();
    const int32_t height = r.i();
    JCHtml5Render* canvas = canvasAt(id);
    if (canvas == nullptr) return true;
    // The main canvas is exempt from the pixel bound. For the others the check comes before the
    // change, so a refused size leaves the canvas as it was.
    if (canvas->getContext()->getCanvasType() != CANVAS_TYPE_MAIN &&
        !offscreenFits("_rendercmd_setHtml5CanvasSize", id, width, height)) {
        return true;
    }
    canvas->setCanvasSize(width, height);
    return true;
}

// Judges a state that is still to come, so it must be called before the canvas is changed. Without
// a registry there is no total to compare and the answer is yes; a total equal to the bound still
// fits.
bool JCPublicCmdDispath::offscreenFits(const char* call, int id, int width, int height) {
    JCHtml5RenderManager* canvases = m_pCmdDispathManager->m_kManagers.m_pHtml5RenderManager;
    if (canvases == nullptr) return true;
    // The total needs 64 bits: a single canvas of 65536 x 65536 has 4294967296 pixels, one more
    // than the largest 32-bit value.
    const uint64_t pixels = canvases->offscreenPixelsWith(id, width, height);
    if (pixels <= JCHtml5RenderManager::kMaxOffscreenPixels) return true;
    LOGE_LIMITED(m_kCanvasPixelsLog,
                 "JCPublicCmdDispath::%s refused %d x %d for canvas %d: the off-screen canvases would hold %llu "
                 "pixels, past their %llu",
                 call, width, height, id, static_cast<unsigned long long>(pixels),
                 static_cast<unsigned long long>(JCHtml5RenderManager::kMaxOffscreenPixels));
    return false;
}

bool JCPublicCmdDispath::_rendercmd_setMainCanvasScaleInfo(JCCmdReader& r) {
    float v[4];
    r.read(v);
    JCBrennRender* render = m_pCmdDispathManager->m_pRender;
    if (render == nullptr) return true;
    // Without a main canvas the values are dropped here and not kept for later, so a script has to
    // send them after a canvas has become the main one.
    if (JCHtml5Render* main = render->getMainCanvas()) main->getContext()->setScreenScaleInfo(v[0], v[1], v[2], v[3]);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setMemoryCanvasClip(JCCmdReader& r) {
    const int32_t id = r.i();
    const int32_t flag = r.i();
    if (JCHtml5Render* canvas = canvasAt(id)) canvas->setMemoryCanvasClip(flag != 0);
    return true;
}

// ---- WebGL ----

bool JCPublicCmdDispath::_rendercmd_createWebGLContext(JCCmdReader& r) {
    const int32_t id = r.i();
    // Slot 0 is this dispatcher's own.
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createWebGLContext refused the WebGL context id %d", id);
        return true;
    }
    const JCRenderManagers& managers = m_pCmdDispathManager->m_kManagers;
    // The WebGL dispatcher issues its calls through this layer without testing it at each one, so
    // no dispatcher is made without a layer.
    if (managers.m_pWebGLContext == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createWebGLContext m_pWebGLContext is NULL");
        return true;
    }
    auto webgl = std::make_unique<JCWebGLRender>(id, managers.m_pImageManager, managers.m_pTextMemoryCanvas,
                                                 managers.m_pWebGLContext);
    // Taken before the move empties webgl, and made current after the table has accepted the
    // dispatcher. A refusal leaves the current context as it was.
    JCWebGLRender* created = webgl.get();
    if (m_pCmdDispathManager->pushCmdDispaths(id, std::move(webgl))) m_pCmdDispathManager->setCurrentWebGL(created);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteWebGLContext(JCCmdReader& r) {
    // The table makes the renderer forget it as its current context.
    m_pCmdDispathManager->deleteCmdDispaths(r.i());
    return true;
}

// ---- Nodes ----

bool JCPublicCmdDispath::_rendercmd_createNode(JCCmdReader& r) {
    const int32_t id = r.i();
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createNode refused the node id %d", id);
        return true;
    }
    // The result of the push needs no handling: no other pointer to the new dispatcher is kept
    // here, so a refusal leaves nothing to undo.
    m_pCmdDispathManager->pushCmdDispaths(
        id, std::make_unique<JCNode2DCmdDispath>(id, m_pCmdDispathManager->m_kManagers, m_pCmdDispathManager));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteNode(JCCmdReader& r) {
    // The table clears the renderer's root, loading-view and FPS node when it is this one.
    m_pCmdDispathManager->deleteCmdDispaths(r.i());
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setRootNode(JCCmdReader& r) {
    // A refusal by the table costs a log line and no more; the command still counts as done.
    if (!m_pCmdDispathManager->setRootNode(nodeAt(r.i()))) {
        LOGE("JCPublicCmdDispath::_rendercmd_setRootNode you already set root node");
    }
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setFPSNode(JCCmdReader& r) {
    if (!m_pCmdDispathManager->setFPSNode(nodeAt(r.i()))) {
        LOGE("JCPublicCmdDispath::_rendercmd_setFPSNode you already set fps node");
    }
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setLoadingViewNode(JCCmdReader& r) {
    m_pCmdDispathManager->toggleLoadingViewNode(nodeAt(r.i()));
    return true;
}

// ---- Graphics and particles ----

bool JCPublicCmdDispath::_rendercmd_createGraphics(JCCmdReader& r) {
    const int32_t id = r.i();
    const int32_t baseline = r.i();
    // Slot 0 is this dispatcher's own.
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createGraphics refused the graphics id %d", id);
        return true;
    }
    m_pCmdDispathManager->pushCmdDispaths(
        id, std::make_unique<JCGraphicsCmdDispath>(id, m_pCmdDispathManager->m_kManagers, baseline));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteGraphics(JCCmdReader& r) {
    m_pCmdDispathManager->deleteCmdDispaths(r.i());
    return true;
}

bool JCPublicCmdDispath::_rendercmd_createParticalTemplate2D(JCCmdReader& r) {
    const int32_t id = r.i();
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createParticalTemplate2D refused the template id %d", id);
        return true;
    }
    m_pCmdDispathManager->pushCmdDispaths(id, std::make_unique<JCParticleTemplate2DCmdDispath>(id));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteParticalTemplate2D(JCCmdReader& r) {
    m_pCmdDispathManager->deleteCmdDispaths(r.i());
    return true;
}

// ---- GPU buffers and shaders ----

bool JCPublicCmdDispath::_rendercmd_createVetexBuffer(JCCmdReader& r) {
    const int32_t id = r.i();
    const JCCmdBytes bytes = r.bytes();
    JCBufferManager* buffers = m_pCmdDispathManager->m_kManagers.m_pBufferManager;
    if (buffers == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createVetexBuffer m_pBufferManager is NULL");
        return true;
    }
    buffers->createOrUpdateBuffer(id, static_cast<int>(bytes.m_nSize), bytes.m_pData);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteVetexBuffer(JCCmdReader& r) {
    const int32_t id = r.i();
    if (JCBufferManager* buffers = m_pCmdDispathManager->m_kManagers.m_pBufferManager) buffers->deleteBuffer(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_createShader(JCCmdReader& r) {
    const int32_t id = r.i();
    // Each text ends at its first zero byte, and at its counted bytes at the latest.
    const std::string vertexText = r.text();
    // The two texts are read in separate statements because C++ leaves the order of evaluation of
    // call arguments open, and the record holds the vertex text first.
    const std::string fragmentText = r.text();
    JCShaderManager* shaders = m_pCmdDispathManager->m_kManagers.m_pShaderManager;
    if (shaders == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createShader m_pShaderManager is NULL");
        return true;
    }
    // The manager takes the fragment text before the vertex text, the reverse of the record.
    // Mixing up the two orders would compile each text as the wrong stage.
    shaders->createOrUpdateShader(id, fragmentText.c_str(), vertexText.c_str());
    return true;
}

bool JCPublicCmdDispath::_rendercmd_registShaderDefine(JCCmdReader& r) {
    // The name is exactly its counted bytes; the padding after them is not part of it.
    const JCCmdBytes bytes = r.bytes();
    // Copied into a string because the counted bytes need not end in a zero, which c_str
    // guarantees.
    const std::string name(bytes.m_pData, bytes.m_nSize);
    // The value follows the counted name in the record, so it has to be read after the bytes.
    const int64_t value = r.l();
    JCShaderDefine::registShaderDefine(name.c_str(), value);
    return true;
}

// ---- Renderer options and the performance display ----

bool JCPublicCmdDispath::_rendercmd_setTransparentMode(JCCmdReader& r) {
    const float mode = r.f();
    if (JCBrennRender* render = m_pCmdDispathManager->m_pRender) render->setTransparentMode(mode);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_PerfAddData(JCCmdReader& r) {
    // Each field gets its own statement to fix the order of the reads. The display is reached
    // through static functions, so this works without a renderer too.
    const int32_t id = r.i();
    const int32_t colour = r.i();
    const float scale = r.f();
    const float extra = r.f();
    JCPerfHUD::addData(id, colour, scale, extra);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_PerfUpdateDt(JCCmdReader& r) {
    const int32_t id = r.i();
    const float value = r.f();
    JCPerfHUD::updateData(id, value);
    return true;
}

}  // namespace omsa
