/*
 * Maps ids to canvases it does not own, adds up the pixels of off-screen canvases, and keeps
 * retired render targets alive until releaseRetired() destroys them.
 */
#include "render/canvas/JCHtml5RenderManager.h"

#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JCRenderTarget.h"

namespace omsa {

JCHtml5RenderManager::JCHtml5RenderManager() = default;

JCHtml5RenderManager::~JCHtml5RenderManager() = default;

void JCHtml5RenderManager::retireRenderTarget(std::unique_ptr<JCRenderTarget> target) {
    if (target) m_vRetired.push_back(std::move(target));
}

void JCHtml5RenderManager::releaseRetired() { m_vRetired.clear(); }

// The pointer must not be null, since the loops below dereference it unchecked. Its owner has to
// remove the entry before deleting the canvas.
void JCHtml5RenderManager::pushHtml5Render(int id, JCHtml5Render* canvas) { m_mapRenders[id] = canvas; }

void JCHtml5RenderManager::invalidGLRes() {
    for (auto& [id, canvas] : m_mapRenders) canvas->invalidGLRes();
}

bool JCHtml5RenderManager::removeHtml5Render(int id) { return m_mapRenders.erase(id) > 0; }

uint64_t JCHtml5RenderManager::offscreenPixelsWith(int id, int width, int height) const {
    auto pixels = [](int w, int h) -> uint64_t {
        const int side = JCHtml5Context::kMaxRenderTargetSize;
        if (w <= 0 || h <= 0 || w > side || h > side) return 0;
        return static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    };
    // The new size of id is counted first and its registered size skipped below, so a resize is
    // not counted twice: 100 x 50 beside another off-screen canvas of 64 x 64 gives 5000 + 4096 =
    // 9096.
    uint64_t total = pixels(width, height);
    for (const auto& [other, canvas] : m_mapRenders) {
        const JCHtml5Context* context = canvas->getContext();
        if (other == id || context->getCanvasType() == CANVAS_TYPE_MAIN) continue;
        total += pixels(context->getWidth(), context->getHeight());
    }
    return total;
}

JCHtml5Render* JCHtml5RenderManager::getHtml5Render(int id) const {
    auto it = m_mapRenders.find(id);
    return it == m_mapRenders.end() ? nullptr : it->second;
}

}  // namespace omsa
