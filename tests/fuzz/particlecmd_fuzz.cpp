// The particle template dispatcher: the whole input as one frame's command stream,
// walked by a dispatcher table that holds the templates 1 and 2, then each template
// advanced by a few drawn frames. Every record must end within its buffer, and the ring
// indices of a template must stay inside its ring whatever settings it took.
#include <cstdint>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordsFromInput.h"
#include "render/JCCmdDispathManager.h"
#include "render/particles/JCParticleTemplate2D.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"

namespace {

bool inRing(int index, int capacity) { return capacity == 0 ? index == 0 : index >= 0 && index < capacity; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size == 0 || size > (1u << 16)) return 0;
    omsa::JCCmdDispathManager table;
    omsa::JCMemClass setup(64, 0);
    setup.setAlign(true);
    for (int32_t w : {0, 20, 1, 0, 20, 2}) setup.append(&w, 4);
    table.dispatchRenderCmd(setup, 1);

    omsa::JCMemClass stream(static_cast<unsigned>(size), 0);
    stream.setAlign(true);
    omsa_fuzz::recordsFromInput(data, size, omsa::kParticleTemplate2DStream, 1, stream);
    table.dispatchRenderCmd(stream, 2);
    omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "the stream ends within its buffer");

    const float uv[4] = {0.f, 0.f, 0.5f, 0.5f};
    for (int id = 1; id <= 2; ++id) {
        auto* d = dynamic_cast<omsa::JCParticleTemplate2DCmdDispath*>(table.getDispath(id));
        if (d == nullptr) continue;
        omsa::JCParticleTemplate2D* t = d->getTemplate();
        t->setPlaying(true);
        for (int frame = 0; frame < 4; ++frame) {
            t->loop(1.f, 2.f, uv);
            const int n = t->getCapacity();
            omsa_fuzz::check(inRing(t->m_nFirstActiveElement, n) && inRing(t->m_nFirstNewElement, n) &&
                                 inRing(t->m_nFirstFreeElement, n) && inRing(t->m_nFirstRetiredElement, n),
                             "the ring indices lie inside the ring");
        }
    }
    return 0;
}
