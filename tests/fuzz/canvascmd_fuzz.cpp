// The canvas dispatcher: the whole input as the records of one canvas, in a buffer that
// ends where the input ends, run on a memory canvas (so nothing reaches GL), then saved
// as an offscreen canvas saves them and the saved list replayed. Every record the save
// table kept must replay as exactly one record.
#include <cstdint>
#include <cstring>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordsFromInput.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/canvas/JCHtml5Render.h"

namespace {

// Hands the records one by one to fn; a word that is no command is passed over, as the
// dispatcher table then reads it as the next record's dispatcher id.
template <class Fn>
void walk(omsa::JCMemClass& stream, Fn fn) {
    while (stream.m_nReadPos < stream.m_nDataSize) {
        const uint32_t before = stream.m_nReadPos;
        fn(stream);
        omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "a record ends within its buffer");
        if (stream.m_nReadPos == before) stream.m_nReadPos += 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size == 0 || size > (1u << 20)) return 0;
    omsa::JCHtml5Render canvas(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    canvas.setCanvasSize(64, 64);
    omsa::JCMemClass stream(static_cast<unsigned>(size), 0);
    stream.setAlign(true);
    omsa_fuzz::recordsFromInput(data, size, omsa::kHtml5RunStream, -1, stream);

    walk(stream, [&](omsa::JCMemClass& s) { canvas.runRenderCmd(s); });
    stream.m_nReadPos = 0;
    walk(stream, [&](omsa::JCMemClass& s) { canvas.dispatchRenderCmd(s, 1); });

    omsa::JCMemClass& list = *canvas.getContext()->getSaveCmd();
    list.m_nReadPos = 0;
    while (list.m_nReadPos < list.m_nDataSize) {
        const uint32_t before = list.m_nReadPos;
        canvas.runRenderCmd(list);
        omsa_fuzz::check(list.m_nReadPos > before && list.m_nReadPos <= list.m_nDataSize,
                         "every saved record replays as one record");
    }
    return 0;
}
