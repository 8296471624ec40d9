// Whole frames through every dispatcher at once: the input is a run of frames, each a
// 16-bit length and that many bytes of command stream, handed to a renderer on a small
// GL view and drawn as the script thread hands frames over. Public records create and
// delete canvases, nodes, WebGL contexts, graphics and particle templates between and
// within frames while the others draw through them, the main canvas and the node tree.
// After the last frame the render side is cleared as for a new script run.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/JCMemClass.h"
#include "common/fileSystem/JCIosFileSource.h"
#include "fuzz/FuzzSupport.h"
#include "oskit/GlView.h"
#include "render/JCBrennRender.h"
#include "render/JCCmdDispathManager.h"

namespace {

constexpr int kMaxFrames = 16;

struct Frames {
    Frames() {
        omsa_fuzz::check(view != nullptr, "a GL view for the renderer");
        view->bindDrawable();
        render.onGLReady();
        render.setSize(64, 64);
        render.setAssetRes(&assets);
    }
    std::unique_ptr<oskit::GlView> view = oskit::GlView::create({.width = 64, .height = 64});
    omsa::JCIosFileSource assets{OMSA_SOURCE_DIR "/examples/hello"};
    omsa::JCBrennRender render;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    // Destroyed at exit: the renderer then frees what it keeps for the whole process.
    static Frames frames_;
    Frames* frames = &frames_;
    if (size > (1u << 18)) return 0;
    frames->view->bindDrawable();
    omsa::JCBrennRender& render = frames->render;
    size_t pos = 0;
    for (int frame = 0; frame < kMaxFrames && pos + 2 <= size; ++frame) {
        const size_t length = data[pos] | static_cast<size_t>(data[pos + 1]) << 8;
        pos += 2;
        const size_t take = std::min(length, size - pos);
        auto buffer = std::make_unique<omsa::JCMemClass>(static_cast<unsigned>(take) + 4, 1024);
        buffer->setAlign(true);
        if (take > 0) buffer->append(data + pos, static_cast<int>(take));
        pos += take;
        int groups = 0, vertices = 0, nodes = 0;
        render.setRenderData(buffer, groups, vertices, nodes);
        render.renderFrame(0, false);
        omsa_fuzz::check(render.getCmdDispathManager().getDispathCount() <= omsa::JCCmdDispathManager::kMaxDispatchId,
                         "the table stays below its cap");
    }
    render.clearAllData();
    omsa_fuzz::check(render.getCmdDispathManager().getDispathCount() == 1, "clearing leaves the public dispatcher only");
    return 0;
}
