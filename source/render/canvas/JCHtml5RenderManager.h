#pragma once
// The canvas registry: canvas ids to canvas dispatchers, so that one canvas can draw
// another by id. It owns none of them: the dispatcher table owns the canvases scripts
// make, a node owns its cache canvas. The ids are the script's render object ids and
// the node cache canvases' ids, which start at 16777215. Render thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace omsa {

class JCHtml5Render;
class JCRenderTarget;

class JCHtml5RenderManager {
public:
    JCHtml5RenderManager();
    ~JCHtml5RenderManager();
    JCHtml5RenderManager(const JCHtml5RenderManager&) = delete;
    JCHtml5RenderManager& operator=(const JCHtml5RenderManager&) = delete;

    // Enters the canvas under its id, in place of a canvas registered there before.
    void pushHtml5Render(int id, JCHtml5Render* canvas);
    // Forgets the canvas of id; false when there was none.
    bool removeHtml5Render(int id);
    // The canvas of id, or null.
    JCHtml5Render* getHtml5Render(int id) const;
    // Every canvas frees its GL objects (a loss of the GL context).
    void invalidGLRes();
    // Forgets every canvas, deleting none.
    void clearAll() { m_mapRenders.clear(); }
    size_t size() const { return m_mapRenders.size(); }

    // What scripts may make: at most kMaxCanvases canvases, and off-screen canvases (every
    // canvas but the main one) of at most kMaxOffscreenPixels pixels together, counting
    // those small enough for a render target (a larger one is a memory canvas, which
    // holds no pixels).
    static constexpr size_t kMaxCanvases = 8192;
    static constexpr uint64_t kMaxOffscreenPixels = uint64_t{1} << 26;
    // The pixels of the off-screen canvases, the one of id counted as width x height.
    uint64_t offscreenPixelsWith(int id, int width, int height) const;

    // Where the canvases' read-back results go (the script side installs them; they hand
    // the results on to the script thread). The pixels are RGBA rows, top row first, and
    // belong to the receiver. Without a receiver a result is dropped.
    using PixelsReceiver =
        std::function<void(int canvasId, std::unique_ptr<unsigned char[]> pixels, int byteLength, int width, int height)>;
    using TextReceiver = std::function<void(int canvasId, const char* text)>;
    void setReadBackReceivers(PixelsReceiver pixels, TextReceiver text) {
        m_fnPixels = std::move(pixels);
        m_fnText = std::move(text);
    }
    void pixelsToScript(int canvasId, std::unique_ptr<unsigned char[]> pixels, int byteLength, int width, int height) {
        if (m_fnPixels) m_fnPixels(canvasId, std::move(pixels), byteLength, width, height);
    }
    void textToScript(int canvasId, const char* text) {
        if (m_fnText) m_fnText(canvasId, text);
    }

    // The render target of a canvas deleted, or made a memory canvas, during a frame: the
    // frame's meshes may still sample it, so it is kept until the frame has been drawn.
    void retireRenderTarget(std::unique_ptr<JCRenderTarget> target);
    // The frame is drawn: the retired render targets go.
    void releaseRetired();
    size_t retiredCount() const { return m_vRetired.size(); }

private:
    std::unordered_map<int, JCHtml5Render*> m_mapRenders;
    PixelsReceiver m_fnPixels;
    TextReceiver m_fnText;
    std::vector<std::unique_ptr<JCRenderTarget>> m_vRetired;
};

}  // namespace omsa
