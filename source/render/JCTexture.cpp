/*
 * Holds one GL texture with its size, sampling state and the memory counted for it by the resource
 * manager. The GL name can come and go while the object stays: a new size or freeRes drops it and
 * marks the texture for restoring, enable then runs the restore callback, and merging a bitmap
 * makes a new name when there is none. Compressed bitmaps go up whole, plain ones are written at a
 * position, with copied edges or with the outside part cut off. The GL calls need the thread that
 * has the context.
 */
#include "render/JCTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "render/BitmapData.h"
#include "render/JCResManager.h"

namespace omsa {

namespace {

// The left and right edge columns of a bordered upload, one RGBA pixel per row.
uint32_t s_aLeftColumn[JCTexture::kMaxBorderSize];
// Both columns are shared by all textures, so bordered uploads have to stay on one thread. A
// height above kMaxBorderSize is turned away before they are filled.
uint32_t s_aRightColumn[JCTexture::kMaxBorderSize];

// Rounds up: 100 gives 128, 128 stays 128, and zero or less gives 0. setSize passes 16-bit values,
// so the shift cannot overflow.
int nextPowerOfTwo(int n) {
    if (n <= 0) return 0;
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// w x h RGBA bytes as the manager counts them, held to what an int can say.
int rgbaBytes(int64_t w, int64_t h, int64_t bytesPerPixel) {
    // Negative sides count as 0. The product is formed in 64 bits before the cap: 32767 x 32767 x
    // 4 is 4294705156 and comes out as INT_MAX.
    const int64_t bytes = std::max<int64_t>(w, 0) * std::max<int64_t>(h, 0) * bytesPerPixel;
    return static_cast<int>(std::min<int64_t>(bytes, INT_MAX));
}

// Writes to the texture bound at that moment. Rows are w * 4 bytes, so GL's default unpack
// alignment of 4 adds no padding.
void uploadRect(int x, int y, int w, int h, const void* pixels) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace

std::atomic<int32_t> JCTexture::ms_nTextureID{0};

// Ids begin at 1, since fetch_add returns the value before the addition. The id must be set before
// the body runs, because the manager files the texture under a name made from it.
JCTexture::JCTexture(JCResManager* manager, TEXTURE_TYPE type, int width, int height, int format, JCAtlas* atlas)
    : m_nTextureID(ms_nTextureID.fetch_add(1) + 1),
      m_nType(type),
      m_pAtlas(atlas),
      m_nMinFilter(GL_LINEAR),
      m_nMagFilter(GL_LINEAR),
      m_nWrapModeS(GL_CLAMP_TO_EDGE),
      m_nWrapModeT(GL_CLAMP_TO_EDGE),
      m_nFormat(format) {
    m_pResManager = manager;
    if (manager != nullptr) manager->addToMap(this, getResName().c_str());
    setSize(width, height);
}

JCTexture::~JCTexture() {
    freeGLResource();
    if (m_pResManager != nullptr) m_pResManager->delRes(getResName(), false);
    m_bRestored = false;
}

// The name is the id in hexadecimal, so texture 26 is 1a; eight digits and the final zero fit the
// array.
std::string JCTexture::getResName() const {
    char name[16];
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(m_nTextureID));
    return name;
}

// A new size drops the GL texture, and the next merge allocates at the new one. Without support
// for sizes that are no power of two, 100 x 60 is stored in a texture of 128 x 64, so bitmap and
// texture sizes can differ.
void JCTexture::setSize(int w, int h) {
    if (w == m_nWidth && h == m_nHeight) return;
    m_nWidth = static_cast<int16_t>(w);
    m_nHeight = static_cast<int16_t>(h);
    if (JCSystemConfig::s_nGLCaps.load() & kGLCapsNPOT) {
        m_fTextureWidth = m_nWidth;
        m_fTextureHeight = m_nHeight;
    } else {
        m_fTextureWidth = static_cast<float>(nextPowerOfTwo(m_nWidth));
        m_fTextureHeight = static_cast<float>(nextPowerOfTwo(m_nHeight));
    }
    m_bNeedRestore = true;
    freeGLResource();
}

// Gives 1 when the texture was ready, 2 when it has just been restored and 0 when restoring
// failed. After 0 the flag stays set, so the next call tries again.
int JCTexture::enable() {
    touch(false);
    if (!m_bNeedRestore) return 1;
    if (restoreRes() == 0) return 0;
    m_bNeedRestore = false;
    return 2;
}

int JCTexture::restoreRes() {
    // Without a callback there is nothing to redo, and the restore counts as done.
    m_bRestored = m_fnRestore ? m_fnRestore(this) : true;
    setState(STATE_READY);
    return m_bRestored ? 1 : 0;
}

void JCTexture::freeRes(bool) {
    m_nAccountedSize = 0;
    m_bNeedRestore = true;
    if (m_bRestored) {
        setResSize(0);
        m_bRestored = false;
    }
    if (m_nGpuTexture != 0) freeGLResource();
}

// Works without a GL name too and then just sets the restore flag. Zeroing the name keeps a second
// call from deleting it again.
void JCTexture::freeGLResource() {
    if (m_nGpuTexture != 0) {
        if (std::this_thread::get_id() != m_kCreateThread) LOGW("JCTexture::freeGLResource thread error");
        glDeleteTextures(1, &m_nGpuTexture);
    }
    m_nGpuTexture = 0;
    m_bNeedRestore = true;
}

void JCTexture::createGpuTexture() {
    m_kCreateThread = std::this_thread::get_id();
    glGenTextures(1, &m_nGpuTexture);
}

// Acts on the bound texture, so callers bind first. GL's default minifying filter expects mipmaps,
// and a texture with level 0 alone would be incomplete under it.
void JCTexture::applySampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_nMagFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_nMinFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m_nWrapModeS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m_nWrapModeT);
}

void JCTexture::allocVMem(int w, int h) { allocVMemFormat(w, h, GL_RGBA, GL_UNSIGNED_BYTE); }

void JCTexture::allocVMemWithData(BitmapData* bitmap) {
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    applySampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bitmap->m_nWidth, bitmap->m_nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap->premultiplyAlphaData());
    glBindTexture(GL_TEXTURE_2D, 0);
    setResSize(rgbaBytes(bitmap->m_nWidth, bitmap->m_nHeight, 4));
}

// One format serves as internal and external format, which GLES 2 requires to match. The null
// pointer reserves memory with undefined contents.
void JCTexture::allocVMemFormat(int w, int h, int format, int type) {
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    applySampling();
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, static_cast<GLenum>(format), static_cast<GLenum>(type), nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    setResSize(rgbaBytes(w, h, 4));
}

bool JCTexture::mergeBitmapDataToTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y) {
    if (bitmap == nullptr) return false;
    if (!bitmap->m_bCompressed) return internalMergeTexture(bitmap, border, x, y);

    // Compressed data cannot be updated in part: it goes up once, with the texture.
    if (m_nGpuTexture != 0 || bitmap->m_pImageData == nullptr) return false;
    createGpuTexture();
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    const int w = static_cast<int>(bitmap->m_fTextureWidth);
    const int h = static_cast<int>(bitmap->m_fTextureHeight);
    // Counted before the upload at 3 bytes per pixel, not by the compressed size: 256 x 256 counts
    // as 196608.
    setResSize(rgbaBytes(w, h, 3));
    // The manager may have freed other textures just now; this one is still bound.
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(bitmap->m_nGLFormat), w, h, 0,
                           bitmap->m_nCompressedSize, bitmap->m_pImageData);
    applySampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool JCTexture::mergeBitmapDataToAtlas(BitmapData* bitmap, BOARDER_TYPE border, int x, int y) {
    return internalMergeTexture(bitmap, border, x, y);
}

bool JCTexture::internalMergeTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y) {
    if (bitmap == nullptr) return false;
    const int texW = static_cast<int>(m_fTextureWidth);
    const int texH = static_cast<int>(m_fTextureHeight);
    const int width = bitmap->m_nWidth;
    const int height = bitmap->m_nHeight;
    // A bitmap whose pixels were released: GL would read them from a null pointer.
    if (bitmap->m_pImageData == nullptr && width > 0 && height > 0) return false;

    if (m_nGpuTexture == 0) {
        if (texW <= 0 || texH <= 0) {
            LOGE("JCTexture::internalMergeTexture texture size error:%d,%d", texW, texH);
            // Thrown before a GL name is made, so the texture is left without one.
            throw -221;
        }
        createGpuTexture();
        // A bitmap of exactly the texture's size is uploaded with the allocation; position and
        // border are not used then.
        if (texW == width && texH == height) {
            allocVMemWithData(bitmap);
            return true;
        }
        allocVMem(texW, texH);
    }

    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap->premultiplyAlphaData());
    const size_t rowBytes = static_cast<size_t>(width) * 4;

    if (width <= 0 || height <= 0) {
        // An empty image (a glyph no face has): nothing to send.
    } else if (border != BOARDER_TYPE_NO) {
        // With a left or top border, x and y name the border's corner and the pixels start one
        // further in. At x = 10 and width 32 the left copy lies at 10, the pixels at 11 to 42 and
        // the right copy at 43. Linear filtering at the edge then blends with a copy of the edge.
        const int ox = (border & BOARDER_TYPE_LEFT) ? x + 1 : x;
        const int oy = (border & BOARDER_TYPE_TOP) ? y + 1 : y;
        uploadRect(ox, oy, width, height, pixels);
        if ((border & BOARDER_TYPE_TOP) && y >= 0) uploadRect(ox, y, width, 1, pixels);
        if ((border & BOARDER_TYPE_BOTTOM) && oy + height < texH)
            uploadRect(ox, oy + height, width, 1, pixels + rowBytes * (height - 1));
        if (width > kMaxBorderSize || height > kMaxBorderSize) {
            LOGE("错误：图片大小超过2048，无法处理！！！");
            glBindTexture(GL_TEXTURE_2D, 0);
            return false;
        }
        // GLES 2 has no row stride for uploads, so each edge column is gathered into a packed
        // array.
        for (int row = 0; row < height; ++row) {
            const uint8_t* line = pixels + rowBytes * row;
            std::memcpy(&s_aLeftColumn[row], line, 4);
            std::memcpy(&s_aRightColumn[row], line + rowBytes - 4, 4);
        }
        if ((border & BOARDER_TYPE_LEFT) && x >= 0) uploadRect(x, oy, 1, height, s_aLeftColumn);
        if ((border & BOARDER_TYPE_RIGHT) && ox + width < texW) uploadRect(ox + width, oy, 1, height, s_aRightColumn);
    } else if (x + width <= texW && y + height <= texH) {
        uploadRect(x, y, width, height, pixels);
    } else {
        // Only the part that lies inside the texture goes up.
        const int keepW = std::min(width, texW - x);
        // A bitmap 40 wide at x = 100 in a texture 128 wide keeps 28 columns; from x = 128 on
        // nothing is left to send.
        const int keepH = std::min(height, texH - y);
        if (keepW > 0 && keepH > 0) {
            const size_t keepBytes = static_cast<size_t>(keepW) * 4;
            std::vector<uint8_t> part(keepBytes * keepH);
            for (int row = 0; row < keepH; ++row)
                std::memcpy(part.data() + keepBytes * row, pixels + rowBytes * row, keepBytes);
            uploadRect(x, y, keepW, keepH, part.data());
        }
    }

    applySampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

}  // namespace omsa
