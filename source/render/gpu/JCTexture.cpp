#include "render/gpu/JCTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"
#include "render/gpu/JCResManager.h"

namespace omsa {

namespace {

// A framed image of at most this many pixels goes up in one piece; larger ones go up
// part by part, which saves copying them once more.
constexpr int64_t kOnePieceMaxPixels = 512 * 512;

// Scratch pixels of the render thread's framed uploads: the whole frame, or a copied
// row and the two copied columns.
thread_local std::vector<uint32_t> t_vFrame;
thread_local std::vector<uint32_t> t_vLeftColumn;
thread_local std::vector<uint32_t> t_vRightColumn;

int nextPowerOfTwo(int n) {
    if (n <= 0) return 0;
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// w x h RGBA bytes as the manager counts them, held to what an int can say.
int rgbaBytes(int64_t w, int64_t h, int64_t bytesPerPixel) {
    const int64_t bytes = std::max<int64_t>(w, 0) * std::max<int64_t>(h, 0) * bytesPerPixel;
    return static_cast<int>(std::min<int64_t>(bytes, INT_MAX));
}

void uploadRect(int x, int y, int w, int h, const void* pixels) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

uint32_t pixelAt(const uint8_t* pixels, int width, int x, int y) {
    uint32_t p;
    std::memcpy(&p, pixels + (static_cast<size_t>(y) * width + x) * 4, 4);
    return p;
}

// Copies n pixels. In blocks of a fixed size: a memcpy of a row's varying length is
// expanded inline by the compiler into a string move whose start-up dominates the
// short rows of small images.
void copyPixels(uint32_t* out, const uint8_t* in, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(out + i, in + i * 4, 64);
    for (; i < n; ++i) std::memcpy(out + i, in + i * 4, 4);
}

// One row of a frame: the image's row `row`, with its first and last pixel repeated on
// the sides that get a copy.
void frameRow(uint32_t* out, const uint8_t* pixels, int width, int row, bool left, bool right) {
    if (left) *out++ = pixelAt(pixels, width, 0, row);
    copyPixels(out, pixels + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width));
    if (right) out[width] = pixelAt(pixels, width, width - 1, row);
}

// Uploads the image with a one-pixel copy of its outer rows and columns on the sides
// the border names. With the left (top) side the image itself starts one pixel right
// of (below) x, y. A copy that would lie outside the texture is left out, and where two
// copies meet, the corner repeats the image's corner pixel. Images over
// JCTexture::kMaxBorderSize a side get no column copies (nor corners).
void uploadFramed(const uint8_t* pixels, int width, int height, BOARDER_TYPE border, int x, int y, int texW,
                  int texH) {
    const int ox = (border & BOARDER_TYPE_LEFT) ? x + 1 : x;
    const int oy = (border & BOARDER_TYPE_TOP) ? y + 1 : y;
    const bool top = (border & BOARDER_TYPE_TOP) && y >= 0;
    const bool bottom = (border & BOARDER_TYPE_BOTTOM) && oy + height < texH;
    const bool columns = width <= JCTexture::kMaxBorderSize && height <= JCTexture::kMaxBorderSize;
    const bool left = columns && (border & BOARDER_TYPE_LEFT) && x >= 0;
    const bool right = columns && (border & BOARDER_TYPE_RIGHT) && ox + width < texW;
    const int frameX = left ? x : ox;
    const int frameW = width + left + right;
    const int frameH = height + top + bottom;

    if (columns && int64_t{frameW} * frameH <= kOnePieceMaxPixels) {
        t_vFrame.resize(static_cast<size_t>(frameW) * frameH);
        uint32_t* out = t_vFrame.data();
        for (int row = -static_cast<int>(top); row < height + static_cast<int>(bottom); ++row, out += frameW)
            frameRow(out, pixels, width, std::clamp(row, 0, height - 1), left, right);
        uploadRect(frameX, top ? y : oy, frameW, frameH, t_vFrame.data());
        return;
    }

    uploadRect(ox, oy, width, height, pixels);
    t_vFrame.resize(static_cast<size_t>(frameW));
    if (top) {
        frameRow(t_vFrame.data(), pixels, width, 0, left, right);
        uploadRect(frameX, y, frameW, 1, t_vFrame.data());
    }
    if (bottom) {
        frameRow(t_vFrame.data(), pixels, width, height - 1, left, right);
        uploadRect(frameX, oy + height, frameW, 1, t_vFrame.data());
    }
    if (!left && !right) return;
    t_vLeftColumn.resize(static_cast<size_t>(height));
    t_vRightColumn.resize(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        t_vLeftColumn[row] = pixelAt(pixels, width, 0, row);
        t_vRightColumn[row] = pixelAt(pixels, width, width - 1, row);
    }
    if (left) uploadRect(x, oy, 1, height, t_vLeftColumn.data());
    if (right) uploadRect(ox + width, oy, 1, height, t_vRightColumn.data());
}

}  // namespace

std::atomic<int32_t> JCTexture::ms_nTextureID{0};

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

std::string JCTexture::getResName() const {
    char name[16];
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(m_nTextureID));
    return name;
}

void JCTexture::setSize(int w, int h) {
    if (w == m_nWidth && h == m_nHeight) return;
    m_nWidth = static_cast<int16_t>(w);
    m_nHeight = static_cast<int16_t>(h);
    if (JCRenderer::s_nGLCaps.load() & kGLCapsNPOT) {
        m_fTextureWidth = m_nWidth;
        m_fTextureHeight = m_nHeight;
    } else {
        m_fTextureWidth = static_cast<float>(nextPowerOfTwo(m_nWidth));
        m_fTextureHeight = static_cast<float>(nextPowerOfTwo(m_nHeight));
    }
    m_bNeedRestore = true;
    freeGLResource();
}

int JCTexture::enable() {
    touch(false);
    if (!m_bNeedRestore) return 1;
    if (restoreRes() == 0) return 0;
    m_bNeedRestore = false;
    return 2;
}

int JCTexture::restoreRes() {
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

void JCTexture::allocVMemFormat(int w, int h, int format, int type) {
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    applySampling();
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, static_cast<GLenum>(format), static_cast<GLenum>(type), nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    setResSize(rgbaBytes(w, h, 4));
}

void JCTexture::prepareStorage() {
    const int texW = static_cast<int>(m_fTextureWidth);
    const int texH = static_cast<int>(m_fTextureHeight);
    if (m_nGpuTexture != 0 || texW <= 0 || texH <= 0) return;
    createGpuTexture();
    allocVMem(texW, texH);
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
            throw -221;
        }
        createGpuTexture();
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
        uploadFramed(pixels, width, height, border, x, y, texW, texH);
        if (width > kMaxBorderSize || height > kMaxBorderSize) {
            LOGE("错误：图片大小超过2048，无法处理！！！");
            glBindTexture(GL_TEXTURE_2D, 0);
            return false;
        }
    } else if (x + width <= texW && y + height <= texH) {
        uploadRect(x, y, width, height, pixels);
    } else {
        // Only the part that lies inside the texture goes up.
        const int keepW = std::min(width, texW - x);
        const int keepH = std::min(height, texH - y);
        if (keepW > 0 && keepH > 0) {
            const size_t keepBytes = static_cast<size_t>(keepW) * 4;
            std::vector<uint8_t> part(keepBytes * keepH);
            for (int row = 0; row < keepH; ++row)
                std::memcpy(part.data() + keepBytes * row, pixels + rowBytes * row, keepBytes);
            uploadRect(x, y, keepW, keepH, part.data());
        }
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

}  // namespace omsa
