/*
 * Defines the process-wide settings and their starting values. The constructor of the single
 * settings object calls reset, so startup and a later reset share one set of defaults.
 */
#include "common/JCSystemConfig.h"

namespace omsa {

std::atomic<int> g_nInnerWidth{1024};
std::atomic<int> g_nInnerHeight{768};
std::atomic<int> g_nScreenWidth{0};
std::atomic<int> g_nScreenHeight{0};

bool JCSystemConfig::s_bIsPlug = true;
bool JCSystemConfig::s_bLocalizable = false;

std::atomic<int32_t> JCSystemConfig::s_nGarbageCollectionTime{30000};
std::atomic<int32_t> JCSystemConfig::s_nTextBaseLineType{1};
JCLocked<std::string> JCSystemConfig::s_strWebSocketProxy;

JCSystemConfig g_kSystemConfig;

// Of the static settings only s_bLocalizable returns to its default; the others, and the canvas
// and screen sizes, keep their current values.
void JCSystemConfig::reset() {
    m_nMaxTextureMemSize = 64 * 1024 * 1024;
    m_nAtlasWidth = 1024;
    m_nAtlasHeight = 1024;
    m_nAtlasGridSize = 16;
    m_nAtlasNum = 10;
    m_sPresetUrl.clear();
    m_kFrameLimit.set(FrameLimit{});
    m_sJsonparamExt.clear();
    m_bShowInternalPerfBar = false;
    m_bUseChoreographer = false;
    m_bUseAndroidSystemFont = false;
    s_bLocalizable = false;
}

}  // namespace omsa
