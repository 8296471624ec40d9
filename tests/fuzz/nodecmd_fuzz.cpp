// The node dispatcher: the whole input as one frame's command stream, walked by a
// dispatcher table that holds four nodes (ids 1 to 4) and a memory canvas (id 5), so
// that records may name each other, then node 1 drawn into another memory canvas (so
// nothing reaches GL). Every record must end within its buffer, the tree must stay free
// of cycles, and drawing must end.
#include <cstdint>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordsFromInput.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/nodes/JCNode2D.h"
#include "render/nodes/JCNode2DCmd.h"
#include "render/nodes/JCNode2DRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size == 0 || size > (1u << 16)) return 0;
    omsa::JCNode2DRenderer::initAll();
    {
        omsa::JCHtml5RenderManager canvases;
        omsa::JCRenderManagers managers;
        managers.m_pHtml5RenderManager = &canvases;
        omsa::JCCmdDispathManager table(nullptr, managers);
        omsa::JCMemClass setup(256, 0);
        setup.setAlign(true);
        omsa_fuzz::putWords(setup, {0, 7, 1, 0, 7, 2, 0, 7, 3, 0, 7, 4, 0, 3, 5, 0, 10, 5, 64, 64});
        table.dispatchRenderCmd(setup, 1);

        omsa::JCMemClass stream(static_cast<unsigned>(size), 0);
        stream.setAlign(true);
        omsa_fuzz::recordsFromInput(data, size, omsa::kNode2DStream, 1, stream);
        table.dispatchRenderCmd(stream, 2);
        omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "the stream ends within its buffer");

        for (int id = 1; id <= 4; ++id) {
            omsa::JCICmdDispatch* d = table.getDispath(id);
            omsa::JCNode2D* node = d != nullptr ? d->getNode2D() : nullptr;
            if (node == nullptr) continue;
            int depth = 0;
            for (omsa::JCNode* p = node->m_pParent; p != nullptr; p = p->m_pParent) {
                omsa_fuzz::check(p != node && ++depth < 16, "no node is its own ancestor");
            }
        }
        omsa::JCHtml5Render target(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        target.setCanvasSize(64, 64);
        if (omsa::JCICmdDispatch* d = table.getDispath(1)) {
            if (omsa::JCNode2D* root = d->getNode2D()) root->render(target.getContext(), 0, 0);
        }
    }
    omsa::JCNode2DRenderer::clearAll();
    return 0;
}
