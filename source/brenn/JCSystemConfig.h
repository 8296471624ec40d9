#pragma once
// Process-wide engine settings: the debug level and the settings record that the
// renderer, the resource managers and the script's configuration object share.
#include <atomic>
#include <cstdint>
#include <string>

#include "util/Log.h"

namespace omsa {

// One instance, g_kSystemConfig, built at program start. The frame-limiter fields are
// written by the script thread and read by the render thread every frame, so they are
// atomic; the other fields are set before the render side reads them.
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
    // Frame limiting: 0 every frame is limited, 1 no limiting, 2 limited except within
    // m_dMouseFrameTime milliseconds of the last touch.
    std::atomic<int32_t> m_nFrameMode{1};
    std::atomic<double> m_dMouseFrameTime{2000.0};
    // The shortest frame the limiter lets through, in milliseconds.
    std::atomic<int32_t> m_nFrameInterval{0};
    std::string m_sJsonparamExt;
    bool m_bShowInternalPerfBar = false;
    bool m_bUseChoreographer = false;
    bool m_bUseAndroidSystemFont = false;

    static bool s_bIsPlug;
    static bool s_bLocalizable;
};

extern JCSystemConfig g_kSystemConfig;

}  // namespace omsa
