#pragma once

namespace omsa {

class JC2DShaderManager;
class JCBufferManager;
class JCFontManager;
class JCHtml5RenderManager;
class JCImageManager;
class JCLiveImages;
class JCResManager;
class JCShaderManager;
class JCTextManager;
class JCTextMemoryCanvas;
class WebGLRenderingContext;

// The renderer's shared managers that the dispatcher table hands to the dispatchers the
// public dispatcher creates; none is owned by the table. A null one is a manager the
// renderer does not have.
struct JCRenderManagers {
    JCResManager* m_pResManager = nullptr;
    JCImageManager* m_pImageManager = nullptr;
    JCTextMemoryCanvas* m_pTextMemoryCanvas = nullptr;
    JC2DShaderManager* m_p2DShaderManager = nullptr;
    JCHtml5RenderManager* m_pHtml5RenderManager = nullptr;
    JCTextManager* m_pTextManager = nullptr;
    JCFontManager* m_pFontManager = nullptr;
    JCBufferManager* m_pBufferManager = nullptr;
    JCShaderManager* m_pShaderManager = nullptr;
    // The GL layer every WebGL dispatcher issues its calls through.
    WebGLRenderingContext* m_pWebGLContext = nullptr;
    // The images the script side handed over by address (createImage).
    JCLiveImages* m_pLiveImages = nullptr;
};

}  // namespace omsa
