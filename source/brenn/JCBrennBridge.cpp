/*
 * Carries render results to the script thread by packing them with the canvas id into closures
 * that JSOmsaContext finishes there.
 */
#include "brenn/JCBrennBridge.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/OmsaWrap/JSOmsaContext.h"

namespace omsa {

void JCBrennBridge::getPixelsRenderToJS(JCScriptRuntime* runtime, std::unique_ptr<unsigned char[]> pixels,
                                        int byteLength, int canvasId, int width, int height) {
    if (runtime == nullptr || pixels == nullptr) return;
    // Posted closures are copied: the block travels shared and goes with the last copy.
    std::shared_ptr<unsigned char[]> block(std::move(pixels));
    runtime->scriptThread().post([block, byteLength, canvasId, width, height] {
        // The raw pointer is lent for this call; the closure's share keeps the block alive
        // meanwhile.
        JSOmsaContext::deliverPixels(canvasId, block.get(), byteLength, width, height);
    });
}

void JCBrennBridge::toBaseRenderToJS(JCScriptRuntime* runtime, const char* text, int canvasId) {
    if (runtime == nullptr || text == nullptr) return;
    // Copied now, because the closure may run after the caller's text is gone.
    runtime->scriptThread().post(
        [copy = std::string(text), canvasId] { JSOmsaContext::deliverBase64(canvasId, copy.c_str()); });
}

}  // namespace omsa
