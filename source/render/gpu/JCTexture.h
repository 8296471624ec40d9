#pragma once
// A GL texture of its own, counted by a resource manager: images too large or unsuitable
// for an atlas, compressed images, atlas pages and (as JCRenderTarget) render targets.
// It is made without GPU storage; the first enable() runs the owner's restore function,
// which merges pixels in and so creates the GL texture and reports its bytes. Eviction,
// the renderer's loss of GL resources or setSize drop the GL texture, and the next
// enable() rebuilds it.
//
// Storage is the next power of two of the size asked for, or exactly that size with an
// OpenGL ES 3 context (capability bit 0x10). Uploads always send premultiplied RGBA
// bytes, optionally with one-pixel copies of the outer rows and columns around them
// (where two copies meet, the corner repeats the image's corner pixel), so that linear
// sampling at the image's edge reads the image and not its neighbours. Sampling is
// linear and clamped to the edge.
//
// Render thread only, with the GL context current.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "render/gpu/JCDisplayRes.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResource.h"

namespace omsa {

class JCAtlas;
class JCResManager;

// The pixels of an atlas page's cells given to one image: its bordered frame lies within
// them and the spare row and column before them.
struct AtlasBlock {
    int x = 0, y = 0, w = 0, h = 0;
};

enum TEXTURE_TYPE {
    TEXTURE_TYPE_IMAGE = 0,
    TEXTURE_TYPE_ATLAS = 1,
    TEXTURE_TYPE_RENDERTARGET = 2,
};

class JCTexture : public JCResource, public JCDisplayRes {
public:
    // The capability bit that lifts the power-of-two rule (an OpenGL ES 3 context).
    static constexpr int kGLCapsNPOT = JCRenderer::kGLCapsES3;
    // The tallest and widest bitmap whose edge columns a bordered upload can copy.
    static constexpr int kMaxBorderSize = 2048;

    // Registers itself in manager (when not null) under its id in lower-case hex.
    JCTexture(JCResManager* manager, TEXTURE_TYPE type, int width, int height, int format, JCAtlas* atlas);
    ~JCTexture() override;

    // A new size drops the GL texture; the same size keeps it.
    void setSize(int w, int h);

    // 1 ready; 2 restored just now; 0 when the restore failed (tried again next time).
    int enable() override;
    // Runs the restore function (none counts as success); ready whatever it returns.
    int restoreRes() override;
    // Drops the GL texture and marks it for restore.
    void freeRes(bool) override;
    JCTexture* getTexture() override { return this; }
    // Compressed bitmaps are uploaded once, when the GL texture is made; pixels go
    // through internalMergeTexture.
    bool mergeBitmapDataToTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y) override;
    // An upload into an atlas page. With the image's block a small framed image may wait
    // and go up with those placed after it along the same band (on OpenGL ES 3); the GL
    // name is handed out only once every waiting frame is in.
    virtual bool mergeBitmapDataToAtlas(BitmapData* bitmap, BOARDER_TYPE border, int x, int y,
                                        const AtlasBlock* block = nullptr);
    // Uploads the frames that wait, if any.
    void uploadStaged();

    // Deletes the GL texture (warning when called off the thread that made it).
    void freeGLResource();
    void createGpuTexture();
    // Allocate storage and report its bytes (w x h x 4) to the manager.
    void allocVMem(int w, int h);
    void allocVMemWithData(BitmapData* bitmap);
    void allocVMemFormat(int w, int h, int format, int type);
    // Makes the GL texture with storage of its texture size (zeros) when it has none, as
    // the first upload into it would.
    void prepareStorage();

    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    float getTextureWidth() const { return m_fTextureWidth; }
    float getTextureHeight() const { return m_fTextureHeight; }
    int getTextureID() const { return m_nTextureID; }
    // The GL texture name, 0 while there is none; frames that wait go up first, so
    // whoever draws from or reads the texture sees every upload made so far.
    uint32_t getGpuTexture();
    bool hasGpuTexture() const { return m_nGpuTexture != 0; }
    // The name the manager knows the texture by: its id in lower-case hex.
    std::string getResName() const;

    // Gives out texture ids; the last id given.
    static std::atomic<int32_t> ms_nTextureID;

    int32_t m_nTextureID;
    uint32_t m_nGpuTexture = 0;
    int16_t m_nWidth = 0;
    int16_t m_nHeight = 0;
    float m_fTextureWidth = 0.f;
    float m_fTextureHeight = 0.f;
    TEXTURE_TYPE m_nType;
    // The result of the last restore.
    bool m_bRestored = false;
    // The atlas page that owns this texture, or null.
    JCAtlas* m_pAtlas;
    int m_nMinFilter;
    int m_nMagFilter;
    int m_nWrapModeS;
    int m_nWrapModeT;
    std::thread::id m_kCreateThread;
    int m_nFormat;

protected:
    // Uploads premultiplied pixels at (x, y), with the border's edge copies around them.
    bool internalMergeTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y,
                              const AtlasBlock* block = nullptr);
    // Sets the sampling fields on the bound texture. They never change, so they are
    // set where its storage is made and stay through later uploads.
    void applySampling();

private:
    struct StagedStrip;
    // Stages the frame when it joins (or starts) the strip; false when it cannot wait.
    bool stageFramed(const uint8_t* pixels, int width, int height, BOARDER_TYPE border, int x, int y,
                     const AtlasBlock& block);
    std::unique_ptr<StagedStrip> m_pStaged;
};

}  // namespace omsa
