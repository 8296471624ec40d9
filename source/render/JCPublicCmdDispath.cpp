#include "render/JCPublicCmdDispath.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/util/Log.h"
#include "render/Html5Render/JCHtml5Render.h"
#include "render/JCBrennRender.h"
#include "render/JCBufferManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCGraphicsCmdDispath.h"
#include "render/JCHtml5RenderManager.h"
#include "render/JCImage.h"
#include "render/JCImageManager.h"
#include "render/JCLiveImages.h"
#include "render/JCNode2DCmdDispath.h"
#include "render/JCParticleTemplate2DCmdDispath.h"
#include "render/JCPerfHUD.h"
#include "render/JCShaderDefine.h"
#include "render/JCShaderManager.h"
#include "render/JCWebGLRender.h"

namespace omsa {

const uint32_t JCPublicCmdDispath::kFixedSize[kPublicCmdCount] = {
    4,   // 0 startJSThread
    16,  // 1 createImage: id, 8-byte handle
    8,   // 2 deleteImage
    8,   // 3 createHtml5Context
    8,   // 4 deleteHtml5Context
    8,   // 5 createWebGLContext
    8,   // 6 deleteWebGLContext
    8,   // 7 createNode
    8,   // 8 deleteNode
    12,  // 9 setContextType: id, type
    16,  // 10 setHtml5CanvasSize: id, width, height
    12,  // 11 createVetexBuffer: id, len, then len bytes
    12,  // 12 createShader: id, len1, then len1 bytes, len2, len2 bytes
    12,  // 13 createGraphics: id, text baseline
    8,   // 14 deleteGraphics
    8,   // 15 setRootNode
    20,  // 16 setMainCanvasScaleInfo: 4 floats
    12,  // 17 setMemoryCanvasClip: id, flag
    8,   // 18 setFPSNode
    8,   // 19 setLoadingViewNode
    8,   // 20 createParticalTemplate2D
    8,   // 21 deleteParticalTemplate2D
    8,   // 22 registShaderDefine: len, then len bytes and an 8-byte value
    8,   // 23 setTransparentMode: float
    8,   // 24 setImageReleaseSpaceTime: ms
    20,  // 25 PerfAddData: id, colour, 2 floats
    12,  // 26 PerfUpdateDt: id, float
    12,  // 27 ImageEnableMerageInAtlas: id, flag
    8,   // 28 ImageReleaseTexture
    8,   // 29 deleteVetexBuffer
};

const JCPublicCmdDispath::Handler JCPublicCmdDispath::g_svProcFunctions[kPublicCmdCount] = {
    &JCPublicCmdDispath::_rendercmd_startJSThread,
    &JCPublicCmdDispath::_rendercmd_createImage,
    &JCPublicCmdDispath::_rendercmd_deleteImage,
    &JCPublicCmdDispath::_rendercmd_createHtml5Context,
    &JCPublicCmdDispath::_rendercmd_deleteHtml5Context,
    &JCPublicCmdDispath::_rendercmd_createWebGLContext,
    &JCPublicCmdDispath::_rendercmd_deleteWebGLContext,
    &JCPublicCmdDispath::_rendercmd_createNode,
    &JCPublicCmdDispath::_rendercmd_deleteNode,
    &JCPublicCmdDispath::_rendercmd_setContextType,
    &JCPublicCmdDispath::_rendercmd_setHtml5CanvasSize,
    &JCPublicCmdDispath::_rendercmd_createVetexBuffer,
    &JCPublicCmdDispath::_rendercmd_createShader,
    &JCPublicCmdDispath::_rendercmd_createGraphics,
    &JCPublicCmdDispath::_rendercmd_deleteGraphics,
    &JCPublicCmdDispath::_rendercmd_setRootNode,
    &JCPublicCmdDispath::_rendercmd_setMainCanvasScaleInfo,
    &JCPublicCmdDispath::_rendercmd_setMemoryCanvasClip,
    &JCPublicCmdDispath::_rendercmd_setFPSNode,
    &JCPublicCmdDispath::_rendercmd_setLoadingViewNode,
    &JCPublicCmdDispath::_rendercmd_createParticalTemplate2D,
    &JCPublicCmdDispath::_rendercmd_deleteParticalTemplate2D,
    &JCPublicCmdDispath::_rendercmd_registShaderDefine,
    &JCPublicCmdDispath::_rendercmd_setTransparentMode,
    &JCPublicCmdDispath::_rendercmd_setImageReleaseSpaceTime,
    &JCPublicCmdDispath::_rendercmd_PerfAddData,
    &JCPublicCmdDispath::_rendercmd_PerfUpdateDt,
    &JCPublicCmdDispath::_rendercmd_ImageEnableMerageInAtlas,
    &JCPublicCmdDispath::_rendercmd_ImageReleaseTexture,
    &JCPublicCmdDispath::_rendercmd_deleteVetexBuffer,
};

JCPublicCmdDispath::JCPublicCmdDispath(JCCmdDispathManager* table) : m_pCmdDispathManager(table) {}

bool JCPublicCmdDispath::dispatchRenderCmd(JCMemClass& stream, int) {
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return true;
    if (!cmdRecordFits(stream, 4)) return malformed(stream, -1, "a partial command word");
    const uint32_t cmd = cmdRead<uint32_t>(stream, 0);
    if (cmd >= static_cast<uint32_t>(kPublicCmdCount)) {
        LOGE("JCPublicCmdDispath::dispatchRenderCmd Wrong public command number!,cmd=%d", static_cast<int>(cmd));
        return true;
    }
    if (!cmdRecordFits(stream, kFixedSize[cmd])) {
        return malformed(stream, static_cast<int>(cmd), "the record runs past the end of the buffer");
    }
    if (!(this->*g_svProcFunctions[cmd])(stream)) {
        // The handler of command 0 may have deleted this dispatcher: only the stack is used.
        LOGE("JCPublicCmdDispath::dispatchRenderCmd Fail to execute public command : %d ", static_cast<int>(cmd));
        return false;
    }
    return true;
}

bool JCPublicCmdDispath::malformed(JCMemClass& stream, int cmd, const char* why) {
    LOGE("JCPublicCmdDispath::dispatchRenderCmd malformed public command %d: %s; the rest of the buffer is dropped",
         cmd, why);
    stream.m_nReadPos = stream.m_nDataSize;
    return true;
}

int32_t JCPublicCmdDispath::takeId(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    stream.m_nReadPos += 8;
    return id;
}

JCNode2D* JCPublicCmdDispath::nodeAt(int id) const {
    JCICmdDispatch* d = m_pCmdDispathManager->getDispath(id);
    return d ? d->getNode2D() : nullptr;
}

// ---- The script thread's start ----

bool JCPublicCmdDispath::_rendercmd_startJSThread(JCMemClass& stream) {
    stream.m_nReadPos += 4;
    // Clearing the render side resets the table, which deletes this dispatcher: nothing
    // of it is used after.
    JCCmdDispathManager* table = m_pCmdDispathManager;
    table->restartJSThread();
    if (table->m_pRender != nullptr) {
        table->m_pRender->clearAllData();
    } else {
        table->reset();
    }
    return true;
}

// ---- Images ----

bool JCPublicCmdDispath::_rendercmd_createImage(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const uint64_t handle = cmdRead<uint64_t>(stream, 8);
    stream.m_nReadPos += 16;
    // The handle is bytes the script can write: only an image the script side handed
    // over under this id is taken.
    const JCLiveImages* live = m_pCmdDispathManager->m_kManagers.m_pLiveImages;
    JCImage* image = live != nullptr ? live->find(handle, id) : nullptr;
    if (image == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createImage the record for image %d names no image handed over", id);
        return false;
    }
    // The manager logs an id it refuses and a slot taken by another image; the image it
    // holds, sent again by a second load, it takes with its new pixels. The record has
    // served either way.
    if (JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager) images->setImage(id, image);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteImage(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    if (JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager) images->deleteImage(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setImageReleaseSpaceTime(JCMemClass& stream) {
    const int32_t ms = takeId(stream);
    if (JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager) images->setReleaseSpaceTime(ms);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_ImageEnableMerageInAtlas(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t flag = cmdRead<int32_t>(stream, 8);
    stream.m_nReadPos += 12;
    JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager;
    if (JCImage* image = images ? images->getImage(id) : nullptr) image->m_bMergeInAtlas = flag > 0;
    return true;
}

bool JCPublicCmdDispath::_rendercmd_ImageReleaseTexture(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    JCImageManager* images = m_pCmdDispathManager->m_kManagers.m_pImageManager;
    if (JCImage* image = images ? images->getImage(id) : nullptr) image->releaseTexture();
    return true;
}

// ---- Canvases ----

JCHtml5Render* JCPublicCmdDispath::canvasAt(int id) const {
    return dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(id));
}

bool JCPublicCmdDispath::_rendercmd_createHtml5Context(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createHtml5Context refused the canvas id %d", id);
        return true;
    }
    const JCRenderManagers& m = m_pCmdDispathManager->m_kManagers;
    auto canvas = std::make_unique<JCHtml5Render>(id, m.m_pResManager, m.m_pImageManager, m.m_p2DShaderManager,
                                                  m.m_pHtml5RenderManager, m.m_pTextManager, m.m_pFontManager);
    JCHtml5Render* made = canvas.get();
    made->setScriptMeshSources(m.m_pBufferManager, m.m_pShaderManager);
    made->setDispatchTable(m_pCmdDispathManager);
    // Whatever the slot held goes, and the registry must not keep it.
    if (m.m_pHtml5RenderManager != nullptr) m.m_pHtml5RenderManager->removeHtml5Render(id);
    if (!m_pCmdDispathManager->pushCmdDispaths(id, std::move(canvas))) return true;
    if (m.m_pHtml5RenderManager != nullptr) m.m_pHtml5RenderManager->pushHtml5Render(id, made);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteHtml5Context(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    if (JCHtml5RenderManager* canvases = m_pCmdDispathManager->m_kManagers.m_pHtml5RenderManager) {
        canvases->removeHtml5Render(id);
    }
    m_pCmdDispathManager->deleteCmdDispaths(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setContextType(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t type = cmdRead<int32_t>(stream, 8);
    stream.m_nReadPos += 12;
    JCHtml5Render* canvas = canvasAt(id);
    if (canvas == nullptr) return true;
    canvas->setCanvasType(static_cast<CANVAS_TYPE>(type));
    if (type == CANVAS_TYPE_MAIN) {
        if (JCBrennRender* render = m_pCmdDispathManager->m_pRender) render->setMainCanvasID(id);
    }
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setHtml5CanvasSize(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t width = cmdRead<int32_t>(stream, 8);
    const int32_t height = cmdRead<int32_t>(stream, 12);
    stream.m_nReadPos += 16;
    if (JCHtml5Render* canvas = canvasAt(id)) canvas->setCanvasSize(width, height);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setMainCanvasScaleInfo(JCMemClass& stream) {
    float v[4];
    std::memcpy(v, stream.m_pBuffer + stream.m_nReadPos + 4, sizeof v);
    stream.m_nReadPos += 20;
    JCBrennRender* render = m_pCmdDispathManager->m_pRender;
    if (render == nullptr) return true;
    if (JCHtml5Render* main = render->getMainCanvas()) main->getContext()->setScreenScaleInfo(v[0], v[1], v[2], v[3]);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setMemoryCanvasClip(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t flag = cmdRead<int32_t>(stream, 8);
    stream.m_nReadPos += 12;
    if (JCHtml5Render* canvas = canvasAt(id)) canvas->setMemoryCanvasClip(flag != 0);
    return true;
}

// ---- WebGL ----

bool JCPublicCmdDispath::_rendercmd_createWebGLContext(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    // Slot 0 is this dispatcher's own.
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createWebGLContext refused the WebGL context id %d", id);
        return true;
    }
    const JCRenderManagers& managers = m_pCmdDispathManager->m_kManagers;
    if (managers.m_pWebGLContext == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createWebGLContext m_pWebGLContext is NULL");
        return true;
    }
    auto webgl = std::make_unique<JCWebGLRender>(id, managers.m_pImageManager, managers.m_pTextMemoryCanvas,
                                                 managers.m_pWebGLContext);
    JCWebGLRender* created = webgl.get();
    if (m_pCmdDispathManager->pushCmdDispaths(id, std::move(webgl))) {
        if (JCBrennRender* render = m_pCmdDispathManager->m_pRender) render->m_pCurrentWebGL = created;
    }
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteWebGLContext(JCMemClass& stream) {
    // The table makes the renderer forget it as its current context.
    m_pCmdDispathManager->deleteCmdDispaths(takeId(stream));
    return true;
}

// ---- Nodes ----

bool JCPublicCmdDispath::_rendercmd_createNode(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createNode refused the node id %d", id);
        return true;
    }
    m_pCmdDispathManager->pushCmdDispaths(
        id, std::make_unique<JCNode2DCmdDispath>(id, m_pCmdDispathManager->m_kManagers, m_pCmdDispathManager));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteNode(JCMemClass& stream) {
    // The table clears the renderer's root, loading-view and FPS node when it is this one.
    m_pCmdDispathManager->deleteCmdDispaths(takeId(stream));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setRootNode(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    JCBrennRender* render = m_pCmdDispathManager->m_pRender;
    if (render == nullptr) return true;
    if (render->m_pRootNode != nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_setRootNode you already set root node");
        return true;
    }
    render->m_pRootNode = nodeAt(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setFPSNode(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    JCBrennRender* render = m_pCmdDispathManager->m_pRender;
    if (render == nullptr) return true;
    if (render->m_pFPSNode != nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_setFPSNode you already set fps node");
        return true;
    }
    render->m_pFPSNode = nodeAt(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_setLoadingViewNode(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    JCBrennRender* render = m_pCmdDispathManager->m_pRender;
    if (render == nullptr) return true;
    // A toggle: a set loading view is forgotten whatever the id.
    render->m_pLoadingViewNode = render->m_pLoadingViewNode != nullptr ? nullptr : nodeAt(id);
    return true;
}

// ---- Graphics and particles ----

bool JCPublicCmdDispath::_rendercmd_createGraphics(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t baseline = cmdRead<int32_t>(stream, 8);
    stream.m_nReadPos += 12;
    // Slot 0 is this dispatcher's own.
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createGraphics refused the graphics id %d", id);
        return true;
    }
    m_pCmdDispathManager->pushCmdDispaths(
        id, std::make_unique<JCGraphicsCmdDispath>(id, m_pCmdDispathManager->m_kManagers, baseline));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteGraphics(JCMemClass& stream) {
    m_pCmdDispathManager->deleteCmdDispaths(takeId(stream));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_createParticalTemplate2D(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    if (id <= 0) {
        LOGE("JCPublicCmdDispath::_rendercmd_createParticalTemplate2D refused the template id %d", id);
        return true;
    }
    m_pCmdDispathManager->pushCmdDispaths(id, std::make_unique<JCParticleTemplate2DCmdDispath>(id));
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteParticalTemplate2D(JCMemClass& stream) {
    m_pCmdDispathManager->deleteCmdDispaths(takeId(stream));
    return true;
}

// ---- GPU buffers and shaders ----

bool JCPublicCmdDispath::_rendercmd_createVetexBuffer(JCMemClass& stream) {
    const int32_t len = cmdRead<int32_t>(stream, 8);
    if (len < 0) return malformed(stream, 11, "a negative byte count");
    const uint64_t size = 12ull + cmdPaddedSize(stream, static_cast<uint32_t>(len));
    if (!cmdRecordFits(stream, size)) return malformed(stream, 11, "the bytes run past the end of the buffer");
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const char* bytes = stream.m_pBuffer + stream.m_nReadPos + 12;
    stream.m_nReadPos += static_cast<uint32_t>(size);
    JCBufferManager* buffers = m_pCmdDispathManager->m_kManagers.m_pBufferManager;
    if (buffers == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createVetexBuffer m_pBufferManager is NULL");
        return true;
    }
    buffers->createOrUpdateBuffer(id, len, bytes);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_deleteVetexBuffer(JCMemClass& stream) {
    const int32_t id = takeId(stream);
    if (JCBufferManager* buffers = m_pCmdDispathManager->m_kManagers.m_pBufferManager) buffers->deleteBuffer(id);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_createShader(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t len1 = cmdRead<int32_t>(stream, 8);
    if (len1 < 0) return malformed(stream, 12, "a negative length of the vertex text");
    const uint64_t at2 = 12ull + cmdPaddedSize(stream, static_cast<uint32_t>(len1));
    if (!cmdRecordFits(stream, at2 + 4)) return malformed(stream, 12, "the vertex text runs past the end of the buffer");
    const int32_t len2 = cmdRead<int32_t>(stream, static_cast<uint32_t>(at2));
    if (len2 < 0) return malformed(stream, 12, "a negative length of the fragment text");
    const uint64_t size = at2 + 4 + cmdPaddedSize(stream, static_cast<uint32_t>(len2));
    if (!cmdRecordFits(stream, size)) return malformed(stream, 12, "the fragment text runs past the end of the buffer");

    // Each text ends at its first zero byte, and at its counted bytes at the latest.
    const char* vertex = stream.m_pBuffer + stream.m_nReadPos + 12;
    const char* fragment = stream.m_pBuffer + stream.m_nReadPos + at2 + 4;
    const std::string vertexText(vertex, strnlen(vertex, static_cast<size_t>(len1)));
    const std::string fragmentText(fragment, strnlen(fragment, static_cast<size_t>(len2)));
    stream.m_nReadPos += static_cast<uint32_t>(size);

    JCShaderManager* shaders = m_pCmdDispathManager->m_kManagers.m_pShaderManager;
    if (shaders == nullptr) {
        LOGE("JCPublicCmdDispath::_rendercmd_createShader m_pShaderManager is NULL");
        return true;
    }
    shaders->createOrUpdateShader(id, fragmentText.c_str(), vertexText.c_str());
    return true;
}

bool JCPublicCmdDispath::_rendercmd_registShaderDefine(JCMemClass& stream) {
    const int32_t len = cmdRead<int32_t>(stream, 4);
    if (len < 0) return malformed(stream, 22, "a negative length of the define name");
    const uint64_t at = 8ull + cmdPaddedSize(stream, static_cast<uint32_t>(len));
    if (!cmdRecordFits(stream, at + 8)) return malformed(stream, 22, "the define runs past the end of the buffer");
    // The name is exactly its counted bytes; the padding after them is not part of it.
    const std::string name(stream.m_pBuffer + stream.m_nReadPos + 8, static_cast<size_t>(len));
    const int64_t value = cmdRead<int64_t>(stream, static_cast<uint32_t>(at));
    stream.m_nReadPos += static_cast<uint32_t>(at + 8);
    JCShaderDefine::registShaderDefine(name.c_str(), value);
    return true;
}

// ---- Renderer options and the performance display ----

bool JCPublicCmdDispath::_rendercmd_setTransparentMode(JCMemClass& stream) {
    const float mode = cmdRead<float>(stream, 4);
    stream.m_nReadPos += 8;
    if (JCBrennRender* render = m_pCmdDispathManager->m_pRender) render->setTransparentMode(mode);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_PerfAddData(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const int32_t colour = cmdRead<int32_t>(stream, 8);
    const float scale = cmdRead<float>(stream, 12);
    const float extra = cmdRead<float>(stream, 16);
    stream.m_nReadPos += 20;
    JCPerfHUD::addData(id, colour, scale, extra);
    return true;
}

bool JCPublicCmdDispath::_rendercmd_PerfUpdateDt(JCMemClass& stream) {
    const int32_t id = cmdRead<int32_t>(stream, 4);
    const float value = cmdRead<float>(stream, 8);
    stream.m_nReadPos += 12;
    JCPerfHUD::updateData(id, value);
    return true;
}

}  // namespace omsa
