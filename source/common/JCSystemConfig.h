#pragma once
// Process-wide engine settings: the debug level and the settings record that the
// renderer, the resource managers and the script's configuration object share.
#include <atomic>
#include <cstdint>
#include <string>

#include "common/util/JCLocked.h"
#include "common/util/Log.h"

namespace omsa {

// The canvas size in pixels: 1024 x 768 until the host sets the GL view's size. The
// screen canvas places its viewport by the height.
extern std::atomic<int> g_nInnerWidth;
extern std::atomic<int> g_nInnerHeight;
// The size in pixels of the screen the screen canvas draws into, set by the host from
// its GL view: GL counts the screen's rows from the bottom, the canvas from the top, so
// that a canvas shorter or taller than the screen keeps its top at the screen's top. 0
// (no GL view) lets the canvas's own size stand for it.
extern std::atomic<int> g_nScreenWidth;
extern std::atomic<int> g_nScreenHeight;
// The rows the screen canvas counts from: g_nScreenHeight, else g_nInnerHeight.
inline int screenRows() {
    const int rows = g_nScreenHeight.load(std::memory_order_relaxed);
    return rows > 0 ? rows : g_nInnerHeight.load();
}
// The columns of the screen: g_nScreenWidth, else g_nInnerWidth.
inline int screenColumns() {
    const int columns = g_nScreenWidth.load(std::memory_order_relaxed);
    return columns > 0 ? columns : g_nInnerWidth.load();
}
// The screen's row, counted from its bottom as GL counts, of the canvas's bottom row:
// the canvas lies at the screen's top.
inline int canvasBottomRow() { return screenRows() - g_nInnerHeight.load(); }

// One instance, g_kSystemConfig, built at program start. The frame limiter is written by
// the script thread and read by the render thread every frame, so it is one locked
// value; the other fields are set before the render side reads them.
class JCSystemConfig {
public:
    JCSystemConfig() { reset(); }
    JCSystemConfig(const JCSystemConfig&) = delete;
    JCSystemConfig& operator=(const JCSystemConfig&) = delete;

    void reset();

    int32_t m_nMaxTextureMemSize = 0;
    int32_t m_nAtlasWidth = 0;
    int32_t m_nAtlasHeight = 0;
    int32_t m_nAtlasGridSize = 0;
    int32_t m_nAtlasNum = 0;
    std::string m_sPresetUrl;
    struct FrameLimit {
        // 0 every frame is limited, 1 no limiting, 2 limited except within
        // m_dMouseFrameTime milliseconds of the last touch.
        int32_t m_nFrameMode = 1;
        double m_dMouseFrameTime = 2000.0;
        // The shortest frame the limiter lets through, in milliseconds.
        int32_t m_nFrameInterval = 0;
    };
    // Written as a group, so that a frame never sees half of a change.
    JCLocked<FrameLimit> m_kFrameLimit;
    std::string m_sJsonparamExt;
    bool m_bShowInternalPerfBar = false;
    bool m_bUseChoreographer = false;
    bool m_bUseAndroidSystemFont = false;

    static bool s_bIsPlug;
    static bool s_bLocalizable;

    // ---- Settings that engine classes above this layer read ----
    // The script's configuration object writes them here; each class named below reads
    // its setting from here (or refers to it through a static of its own).
    // Written on the script thread, read by other threads: atomic or locked.

    // JCAudioWavPlayer: sound effects not played for this many milliseconds are deleted.
    static std::atomic<int32_t> s_nGarbageCollectionTime;
    // JSGraphics: the text baseline type of new graphics objects.
    static std::atomic<int32_t> s_nTextBaseLineType;
    // WebSocket: the proxy a WebSocket client uses when its service thread starts.
    static JCLocked<std::string> s_strWebSocketProxy;
};

extern JCSystemConfig g_kSystemConfig;

}  // namespace omsa
