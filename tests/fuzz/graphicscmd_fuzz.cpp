// The graphics dispatcher: the whole input as one frame's command stream, walked by a
// dispatcher table that holds a graphics list (id 1) shown by a node (id 2). Every
// record must end within its buffer; then the list's bounding points are walked and the
// node is drawn into a memory canvas (so nothing reaches GL), both of which must end.
#include <cstdint>
#include <vector>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordsFromInput.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCCmdDispathManager.h"
#include "render/graphics/JCGraphics.h"
#include "render/graphics/JCGraphicsCmdDispath.h"
#include "render/nodes/JCNode2D.h"
#include "render/nodes/JCNode2DRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size == 0 || size > (1u << 16)) return 0;
    omsa::JCNode2DRenderer::initAll();
    {
        omsa::JCCmdDispathManager table;
        omsa::JCMemClass setup(256, 0);
        setup.setAlign(true);
        // createGraphics 1 (text baseline 3), createNode 2, node 2 shows graphics 1.
        omsa_fuzz::putWords(setup, {0, 13, 1, 3, 0, 7, 2, 2, 19, 1});
        table.dispatchRenderCmd(setup, 1);

        // Records for the list alone, so that every byte is read as graphics commands.
        auto* d = dynamic_cast<omsa::JCGraphicsCmdDispath*>(table.getDispath(1));
        omsa_fuzz::check(d != nullptr, "the graphics dispatcher exists");
        omsa::JCMemClass stream(static_cast<unsigned>(size), 0);
        stream.setAlign(true);
        omsa_fuzz::recordsFromInput(data, size, omsa::kGraphicsStream, -1, stream);
        while (stream.m_nReadPos < stream.m_nDataSize) {
            const uint32_t before = stream.m_nReadPos;
            d->saveRenderCmd(stream);
            omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "a record ends within its buffer");
            if (stream.m_nReadPos == before) break;
        }

        std::vector<float> points;
        std::vector<omsa::Matrix32> stack;
        omsa::Matrix32 matrix;
        matrix.identity();
        d->getGraphics()->getCmdPoints(points, stack, matrix);
        omsa_fuzz::check(points.size() % 2 == 0, "bounding points come in pairs");

        omsa::JCHtml5Render target(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        target.setCanvasSize(64, 64);
        if (omsa::JCICmdDispatch* n = table.getDispath(2)) {
            if (omsa::JCNode2D* node = n->getNode2D()) node->render(target.getContext(), 0, 0);
        }
    }
    omsa::JCNode2DRenderer::clearAll();
    return 0;
}
