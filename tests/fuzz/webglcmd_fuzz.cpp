// The WebGL dispatcher over any bytes: the input is a render stream whose records for
// dispatcher 1 go to a WebGL dispatcher on a small GL view, as the dispatcher table hands
// them over. Every record is consumed within the stream: the read position only moves
// forward and never beyond the write position, whatever the counts say.
#include <algorithm>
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

// The rasteriser's time grows with the vertices drawn, which WebGL bounds only by the
// attribute buffers and not at all for a draw without attribute arrays (a million points
// take llvmpipe seconds), and with the pixels drawn into, which it bounds only by the
// largest texture (16384 a side); the driver's memory grows with a buffer's size, which
// nothing bounds below 2 GiB (a buffer of 1.6 GB took the fuzzer past its memory limit).
// Legal work of that size is no fault of the dispatcher, so the harness keeps it small in
// its copy of the stream: an input draws kVertexBudget vertices in all (later counts are
// cut down), textures and renderbuffers are at most kMaxSide pixels a side, and a buffer
// sized without data at most kMaxBufferBytes.
constexpr int32_t kVertexBudget = 1 << 16;
constexpr int32_t kMaxSide = 64;
constexpr int32_t kMaxBufferBytes = 1 << 20;

constexpr uint32_t kBufferDataSize = 4, kTexImage2D = 26, kDrawElements = 55, kDrawArrays = 57,
                   kRenderbufferStorage = 82;

// The bytes of the int at `at` of the record at the read position, when the record holds it.
char* field(omsa::JCMemClass& stream, uint32_t at) {
    if (stream.m_nReadPos + at + 4 > stream.m_nDataSize) return nullptr;
    return stream.m_pBuffer + stream.m_nReadPos + at;
}

void boundGpuWork(omsa::JCMemClass& stream, int32_t& budget) {
    uint32_t cmd = 0;
    std::memcpy(&cmd, stream.m_pBuffer + stream.m_nReadPos, 4);
    auto clamp = [&](uint32_t at, int32_t most) {
        if (char* f = field(stream, at)) {
            int32_t value = 0;
            std::memcpy(&value, f, 4);
            if (value > most) std::memcpy(f, &most, 4);
            return value > 0 ? std::min(value, most) : 0;
        }
        return 0;
    };
    switch (cmd) {
    case kDrawElements: budget -= clamp(8, budget); break;
    case kDrawArrays: budget -= clamp(12, budget); break;
    case kBufferDataSize: clamp(12, kMaxBufferBytes); break;
    case kTexImage2D: clamp(16, kMaxSide); clamp(20, kMaxSide); break;
    case kRenderbufferStorage: clamp(12, kMaxSide); clamp(16, kMaxSide); break;
    default: break;
    }
}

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
        int32_t budget = kVertexBudget;
        while (stream.m_nReadPos + 4 <= stream.m_nDataSize) {
            int32_t id = 0;
            std::memcpy(&id, stream.m_pBuffer + stream.m_nReadPos, 4);
            stream.m_nReadPos += 4;
            if (id != 1) continue;
            const uint32_t before = stream.m_nReadPos;
            if (stream.m_nReadPos + 4 <= stream.m_nDataSize) boundGpuWork(stream, budget);
            webgl.dispatchRenderCmd(stream, 1);
            omsa_fuzz::check(stream.m_nReadPos >= before, "the read position never moves back");
            omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "the read position stays in the stream");
            // An unknown command consumes nothing: the table reads its word as the next id.
        }
    }
    context->layer.deleteAllGPURes();
    return 0;
}
