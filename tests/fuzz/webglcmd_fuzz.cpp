// The WebGL dispatcher over any bytes: the input is a render stream whose records for
// dispatcher 1 go to a WebGL dispatcher on a small GL view, as the dispatcher table hands
// them over. Every record is consumed within the stream: the read position only moves
// forward and never beyond the write position, whatever the counts say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordsFromInput.h"
#include "oskit/GlView.h"
#include "render/webgl/JCWebGLRender.h"
#include "render/webgl/WebGLRenderingContext.h"

namespace {

struct Context {
    std::unique_ptr<oskit::GlView> view = oskit::GlView::create({.width = 16, .height = 16});
    omsa::WebGLRenderingContext layer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    static Context* context = new Context();
    omsa_fuzz::check(context->view != nullptr, "a GL view for the dispatcher");
    if (size > (1u << 20)) return 0;
    context->view->bindDrawable();
    omsa::JCMemClass stream(static_cast<unsigned>(size) + 4, 1024);
    stream.setAlign(true);
    omsa_fuzz::recordsFromInput(data, size, omsa::kWebGLStream, 1, stream);
    // Raw bytes as given, not padded.
    if (stream.m_nDataSize > size && (size < 4 || std::memcmp(data, "recs", 4) != 0)) {
        stream.m_nDataSize = static_cast<uint32_t>(size);
    }
    {
        omsa::JCWebGLRender webgl(1, nullptr, nullptr, &context->layer);
        while (stream.m_nReadPos + 4 <= stream.m_nDataSize) {
            int32_t id = 0;
            std::memcpy(&id, stream.m_pBuffer + stream.m_nReadPos, 4);
            stream.m_nReadPos += 4;
            if (id != 1) continue;
            const uint32_t before = stream.m_nReadPos;
            webgl.dispatchRenderCmd(stream, 1);
            omsa_fuzz::check(stream.m_nReadPos >= before, "the read position never moves back");
            omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "the read position stays in the stream");
            // An unknown command consumes nothing: the table reads its word as the next id.
        }
    }
    context->layer.deleteAllGPURes();
    return 0;
}
