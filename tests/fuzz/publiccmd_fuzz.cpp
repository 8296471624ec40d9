// The public dispatcher: the whole input as one frame's command stream, walked by a
// renderer's dispatcher table, in a buffer that ends where the input ends. Afterwards the
// render side is cleared as for a new script run, so every input starts alike.
#include <cstdint>
#include <cstring>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordsFromInput.h"
#include "render/JCBrennRender.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCPublicCmd.h"
#include "render/gpu/JCShaderManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    static omsa::JCBrennRender render;
    if (size == 0 || size > (1u << 20)) return 0;
    omsa::JCMemClass stream(static_cast<unsigned>(size), 0);
    stream.setAlign(true);
    omsa_fuzz::recordsFromInput(data, size, omsa::kPublicStream, 0, stream);
    omsa::JCCmdDispathManager& table = render.getCmdDispathManager();
    table.dispatchRenderCmd(stream, 1);
    omsa_fuzz::check(stream.m_nReadPos <= stream.m_nDataSize, "the dispatch ends within the stream");
    omsa_fuzz::check(table.getDispathCount() <= omsa::JCCmdDispathManager::kMaxDispatchId,
                     "the table stays below its cap");
    render.clearAllData();
    omsa_fuzz::check(table.getDispathCount() == 1 && render.getShaderManager()->size() == 0,
                     "clearing leaves the public dispatcher only");
    return 0;
}
