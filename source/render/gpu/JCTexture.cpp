#include "render/gpu/JCTexture.h"

#include <GLES3/gl3.h>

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

// Framed images up to this many pixels a side, placed on an atlas page one after another
// along a band of its cells, wait in a strip and go up together: an upload costs far
// more per call than per pixel of a small image.
constexpr int kStagedMaxSide = 130;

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

// Where a framed upload goes: the image with a one-pixel copy of its outer rows and
// columns on the sides the border names. With the left (top) side the image itself
// starts one pixel right of (below) x, y. A copy that would lie outside the texture is
// left out, and where two copies meet, the corner repeats the image's corner pixel.
// Images over JCTexture::kMaxBorderSize a side get no column copies (nor corners).
struct Frame {
    int x, y, w, h;  // the rectangle written
    int imageX, imageY;
    bool top, bottom, left, right, columns;
};

Frame frameOf(int width, int height, BOARDER_TYPE border, int x, int y, int texW, int texH) {
    Frame f{};
    f.imageX = (border & BOARDER_TYPE_LEFT) ? x + 1 : x;
    f.imageY = (border & BOARDER_TYPE_TOP) ? y + 1 : y;
    f.top = (border & BOARDER_TYPE_TOP) && y >= 0;
    f.bottom = (border & BOARDER_TYPE_BOTTOM) && f.imageY + height < texH;
    f.columns = width <= JCTexture::kMaxBorderSize && height <= JCTexture::kMaxBorderSize;
    f.left = f.columns && (border & BOARDER_TYPE_LEFT) && x >= 0;
    f.right = f.columns && (border & BOARDER_TYPE_RIGHT) && f.imageX + width < texW;
    f.x = f.left ? x : f.imageX;
    f.y = f.top ? y : f.imageY;
    f.w = width + f.left + f.right;
    f.h = height + f.top + f.bottom;
    return f;
}

// Writes the frame's rows at out, one every stride pixels.
void writeFrame(uint32_t* out, size_t stride, const uint8_t* pixels, int width, int height, const Frame& f) {
    for (int row = -static_cast<int>(f.top); row < height + static_cast<int>(f.bottom); ++row, out += stride)
        frameRow(out, pixels, width, std::clamp(row, 0, height - 1), f.left, f.right);
}

// Uploads the image framed as frameOf says.
void uploadFramed(const uint8_t* pixels, int width, int height, BOARDER_TYPE border, int x, int y, int texW,
                  int texH) {
    const Frame f = frameOf(width, height, border, x, y, texW, texH);
    if (f.columns && int64_t{f.w} * f.h <= kOnePieceMaxPixels) {
        t_vFrame.resize(static_cast<size_t>(f.w) * f.h);
        writeFrame(t_vFrame.data(), static_cast<size_t>(f.w), pixels, width, height, f);
        uploadRect(f.x, f.y, f.w, f.h, t_vFrame.data());
        return;
    }

    uploadRect(f.imageX, f.imageY, width, height, pixels);
    t_vFrame.resize(static_cast<size_t>(f.w));
    if (f.top) {
        frameRow(t_vFrame.data(), pixels, width, 0, f.left, f.right);
        uploadRect(f.x, y, f.w, 1, t_vFrame.data());
    }
    if (f.bottom) {
        frameRow(t_vFrame.data(), pixels, width, height - 1, f.left, f.right);
        uploadRect(f.x, f.imageY + height, f.w, 1, t_vFrame.data());
    }
    if (!f.left && !f.right) return;
    t_vLeftColumn.resize(static_cast<size_t>(height));
    t_vRightColumn.resize(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        t_vLeftColumn[row] = pixelAt(pixels, width, 0, row);
        t_vRightColumn[row] = pixelAt(pixels, width, width - 1, row);
    }
    if (f.left) uploadRect(x, f.imageY, 1, height, t_vLeftColumn.data());
    if (f.right) uploadRect(f.imageX + width, f.imageY, 1, height, t_vRightColumn.data());
}

}  // namespace

// The frames waiting on this texture: rows y .. y + h and columns x .. x + w, staged with
// `stride` pixels a row. Between and under the frames lie spare pixels of their images'
// own cells, which nothing samples; they go up as zeros.
struct JCTexture::StagedStrip {
    int x = 0, y = 0, w = 0, h = 0;
    int stride = 0;
    // The band: its first row and height, and where the block of an image that joins the
    // strip must start.
    int blockY = 0, blockH = 0, blockEnd = 0;
    std::vector<uint32_t> pixels;
};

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

uint32_t JCTexture::getGpuTexture() {
    uploadStaged();
    return m_nGpuTexture;
}

void JCTexture::freeGLResource() {
    // Frames still waiting would go into storage that is about to go.
    m_pStaged.reset();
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

bool JCTexture::mergeBitmapDataToAtlas(BitmapData* bitmap, BOARDER_TYPE border, int x, int y,
                                       const AtlasBlock* block) {
    return internalMergeTexture(bitmap, border, x, y, block);
}

bool JCTexture::stageFramed(const uint8_t* pixels, int width, int height, BOARDER_TYPE border, int x, int y,
                            const AtlasBlock& block) {
    // A strip goes up with a row length, which OpenGL ES 2 lacks.
    if ((JCRenderer::s_nGLCaps.load() & JCRenderer::kGLCapsES3) == 0) return false;
    const int texW = static_cast<int>(m_fTextureWidth);
    const Frame f = frameOf(width, height, border, x, y, texW, static_cast<int>(m_fTextureHeight));
    // Only a small frame from the spare row and column before its block to short of the
    // block's last row and column (a neighbour's spare ones): frames then never overlap and
    // the pixels between them are spare pixels of their blocks.
    if (!f.columns || f.w > kStagedMaxSide || f.h > kStagedMaxSide) return false;
    if (f.x < block.x - 1 || f.y < block.y - 1 || f.x + f.w >= block.x + block.w || f.y + f.h >= block.y + block.h ||
        f.x + f.w > texW || f.y + f.h > static_cast<int>(m_fTextureHeight))
        return false;
    if (!m_pStaged) m_pStaged = std::make_unique<StagedStrip>();
    StagedStrip& s = *m_pStaged;
    const bool joins = s.w > 0 && block.y == s.blockY && block.h == s.blockH && block.x == s.blockEnd && f.y == s.y;
    if (!joins) {
        uploadStaged();
        s.x = f.x;
        s.y = f.y;
        s.stride = texW - f.x;
        s.blockY = block.y;
        s.blockH = block.h;
        const size_t need = static_cast<size_t>(s.stride) * static_cast<size_t>(block.h);
        if (s.pixels.size() < need) s.pixels.resize(need);
    }
    const size_t stride = static_cast<size_t>(s.stride);
    const int at = f.x - s.x;
    const int rows = std::max(s.h, f.h);
    uint32_t* base = s.pixels.data();
    for (int r = s.h; r < rows; ++r) std::fill_n(base + stride * r, s.w, 0u);
    for (int r = 0; r < rows; ++r) std::fill_n(base + stride * r + s.w, at - s.w, 0u);
    writeFrame(base + at, stride, pixels, width, height, f);
    for (int r = f.h; r < rows; ++r) std::fill_n(base + stride * r + at, f.w, 0u);
    s.w = at + f.w;
    s.h = rows;
    s.blockEnd = block.x + block.w;
    return true;
}

void JCTexture::uploadStaged() {
    if (!m_pStaged || m_pStaged->w == 0) return;
    StagedStrip& s = *m_pStaged;
    GLint rowLength = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, s.stride);
    uploadRect(s.x, s.y, s.w, s.h, s.pixels.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glBindTexture(GL_TEXTURE_2D, 0);
    s.w = 0;
    s.h = 0;
}

bool JCTexture::internalMergeTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y,
                                     const AtlasBlock* block) {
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

    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap->premultiplyAlphaData());
    if (block != nullptr && border == BOARDER_TYPE_ALL && width > 0 && height > 0 &&
        stageFramed(pixels, width, height, border, x, y, *block))
        return true;
    // Anything else goes up now, after the frames that wait, which it may cover.
    uploadStaged();
    glBindTexture(GL_TEXTURE_2D, m_nGpuTexture);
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
