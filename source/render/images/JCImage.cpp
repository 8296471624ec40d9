#include "render/images/JCImage.h"

#include <cstring>
#include <limits>

#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/fileSystem/JCSharedBuffer.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/codecs/ImageDecode.h"
#include "render/codecs/ImageFormat.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCImageManager.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

std::atomic<int32_t> JCImage::s_nPushAtlasLimitSize{512};
std::atomic<int32_t> JCImage::s_nMisoperationWarningTime{5000};

JCImage::JCImage() : m_dReleaseTime(-std::numeric_limits<double>::infinity()) {}

JCImage::~JCImage() {
    dropDisplayRes();
    m_kBitmap.releaseData();
}

void JCImage::dropDisplayRes() {
    if (m_pDisplayRes && m_pDisplayRes->isInAtlas()) {
        auto* entry = static_cast<JCInAtlasRes*>(m_pDisplayRes.get());
        if (entry->m_pAtlas != nullptr) entry->m_pAtlas->removeInAtlasRes(entry);
    }
    m_pDisplayRes.reset();
}

void JCImage::setManager(JCAtlasManager* atlases, JCResManager* resources, JCFileResManager* files,
                         JCImageManager* images) {
    m_pAtlasManager = atlases;
    m_pResManager = resources;
    m_pFileResManager = files;
    m_pImageManager = images;
}

// ---- Render thread ----

void JCImage::createDisplayRes() {
    bool compressed;
    int width, height, textureWidth, textureHeight, format;
    {
        std::lock_guard<std::mutex> lock(m_kBitmapLock);
        compressed = m_kBitmap.m_bCompressed;
        width = m_kBitmap.m_nWidth;
        height = m_kBitmap.m_nHeight;
        textureWidth = static_cast<int>(m_kBitmap.m_fTextureWidth);
        textureHeight = static_cast<int>(m_kBitmap.m_fTextureHeight);
        format = m_kBitmap.m_nGLFormat;
    }
    const int limit = s_nPushAtlasLimitSize.load();
    // An image too large for a page could never be placed: it would never be drawn, and
    // every try would add pages that the collection then deletes with live entries.
    const bool inAtlas = !compressed && m_pAtlasManager != nullptr && m_bMergeInAtlas && width < limit &&
                         height < limit && m_pAtlasManager->fitsOnPage(width, height);
    if (inAtlas) {
        m_pDisplayRes = std::make_unique<JCInAtlasRes>();
    } else {
        m_pDisplayRes = std::make_unique<JCTexture>(m_pResManager, TEXTURE_TYPE_IMAGE, textureWidth, textureHeight,
                                                    format, nullptr);
    }
    m_pDisplayRes->m_fnRestore = [this](JCDisplayRes* res) { return gpuRestoreRes(res); };
}

int JCImage::enable() {
    if (!m_pDisplayRes) createDisplayRes();
    return m_pDisplayRes->enable();
}

bool JCImage::gpuRestoreRes(JCDisplayRes* res) {
    {
        std::lock_guard<std::mutex> lock(m_kBitmapLock);
        if (tmGetCurms() - m_dReleaseTime < s_nMisoperationWarningTime.load()) {
            LOGW("This image has just been released and needs to be restored now. Url=%s",
                 urlForLog(m_sUrl.c_str()).c_str());
        }
        if (!enableBitmapDataInLockedState()) return false;
        if (!uploadInLockedState(res)) return false;
        // The GPU copy is now the only one.
        m_kBitmap.releaseData();
    }
    // Outside the image's lock: the manager's lock is never taken under it.
    if (m_pImageManager != nullptr) m_pImageManager->removeImageFromMap(m_nID);
    return true;
}

bool JCImage::uploadInLockedState(JCDisplayRes* res) {
    BitmapData& b = m_kBitmap;
    if (b.m_nWidth <= 0 || b.m_nHeight <= 0) {
        LOGE("JCImage::gpuRestoreRes image without size url=%s", urlForLog(m_sUrl.c_str()).c_str());
        return false;
    }
    if (res->isInAtlas()) {
        // Always placed: the entry was chosen only for an image that fits a page.
        return m_pAtlasManager != nullptr && m_pAtlasManager->pushData(static_cast<JCInAtlasRes*>(res), &b) != 0;
    }
    auto* texture = static_cast<JCTexture*>(res);
    // New pixels from the script may have another size than the texture was made for.
    texture->setSize(static_cast<int>(b.m_fTextureWidth), static_cast<int>(b.m_fTextureHeight));
    // Texels right of and below the image repeat its last column and row, so that
    // linear sampling at its edge does not read the unused storage.
    BOARDER_TYPE border = BOARDER_TYPE_NO;
    if (texture->getTextureWidth() > static_cast<float>(b.m_nWidth)) border = border | BOARDER_TYPE_RIGHT;
    if (texture->getTextureHeight() > static_cast<float>(b.m_nHeight)) border = border | BOARDER_TYPE_BOTTOM;
    // A partial upload (an image over the edge-copy limit) still shows the image.
    texture->mergeBitmapDataToTexture(&b, border, 0, 0);
    res->m_kRect.setTo(b.m_fOffsetX, b.m_fOffsetY, static_cast<float>(b.m_nWidth), static_cast<float>(b.m_nHeight));
    return true;
}

void JCImage::releaseTexture() {
    if (m_pDisplayRes && !m_pDisplayRes->isInAtlas()) {
        auto* texture = static_cast<JCTexture*>(m_pDisplayRes.get());
        if (JCResManager* manager = texture->getResManager()) {
            manager->freeRes(texture, false);
        } else {
            texture->freeRes(true);
        }
    }
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    m_kBitmap.releaseData();
    m_dReleaseTime = tmGetCurms();
}

void JCImage::releaseBitmapData() {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    m_kBitmap.releaseData();
}

bool JCImage::getHeldPixels(int& memorySize, std::string& url) {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    if (m_kBitmap.m_pImageData == nullptr) return false;
    size_t bytes = 0;
    imageByteSize(m_kBitmap.m_nWidth, m_kBitmap.m_nHeight, 4, bytes);
    memorySize = static_cast<int>(bytes);
    url = m_sUrl;
    return true;
}

// ---- Script thread (and the render thread) ----

bool JCImage::enableBitmapData() {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    return enableBitmapDataInLockedState();
}

bool JCImage::enableBitmapDataInLockedState() {
    if (m_kBitmap.m_pImageData != nullptr) return true;
    if (m_pFileResManager == nullptr) return false;

    JCFileRes* file = m_pFileResManager->getRes(m_sUrl, 0, 0);
    // The block the file was read into, decoded in place rather than copied first.
    JCSharedBuffer bytes;
    if (file == nullptr || !file->loadFromCache(bytes, false)) {
        LOGE("JCImage::gpuRestoreRes load file error url=%s", urlForLog(m_sUrl.c_str()).c_str());
        m_kBitmap.releaseData();
        return false;
    }

    if (m_bRawPixels) {
        size_t expected = 0;
        if (!imageByteSize(m_kBitmap.m_nWidth, m_kBitmap.m_nHeight, 4, expected) ||
            static_cast<size_t>(bytes.m_nLen) != expected) {
            LOGE("JCImage::gpuRestoreRes image lenght != buffer.lenght");
            return false;
        }
        m_kBitmap.releaseData();
        m_kBitmap.m_pImageData = new char[expected];
        std::memcpy(m_kBitmap.m_pImageData, bytes.m_pPtr.get(), expected);
        return true;
    }

    // No pixels, but perhaps the extra bytes of an earlier decode: the decoder writes
    // over both.
    m_kBitmap.releaseData();
    if (!loadImageMemSync(bytes.m_pPtr.get(), bytes.m_nLen, m_kBitmap)) {
        LOGE("JCImage::gpuRestoreRes decode image error url=%s", urlForLog(m_sUrl.c_str()).c_str());
        m_kBitmap.releaseData();
        return false;
    }
    return true;
}

void JCImage::setBitmapData(const BitmapData& bitmap) {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    setBitmapDataInLockedState(bitmap);
}

void JCImage::setBitmapData(const BitmapData& bitmap, bool raw, const std::string& url) {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    setBitmapDataInLockedState(bitmap);
    m_bRawPixels = raw;
    m_sUrl = url;
}

void JCImage::setBitmapDataInLockedState(const BitmapData& bitmap) {
    // Arrays the new record shares with the old one stay.
    if (m_kBitmap.m_pImageData != bitmap.m_pImageData) delete[] m_kBitmap.m_pImageData;
    if (m_kBitmap.m_pExtra != bitmap.m_pExtra) delete[] m_kBitmap.m_pExtra;
    m_kBitmap = bitmap;
}

bool JCImage::isCompressed() {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    return m_kBitmap.m_bCompressed;
}

namespace {
// Every alpha byte is 255: premultiplying changed nothing.
bool allOpaque(const BitmapData& b) {
    if (b.m_pImageData == nullptr || b.m_bCompressed) return false;
    size_t bytes = 0;
    if (!imageByteSize(b.m_nWidth, b.m_nHeight, 4, bytes)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.m_pImageData);
    for (size_t i = 3; i < bytes; i += 4) {
        if (p[i] != 255) return false;
    }
    return true;
}
}  // namespace

bool JCImage::readBitmapData(const std::function<void(const BitmapData&)>& fn) {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    // Premultiplied pixels are not the picture's own, unless all are opaque: read the
    // file again. Opaque ones are read in place, since a file may not be readable again
    // (a download without an app cache).
    if (m_kBitmap.m_bPremultiplyAlpha && !m_kBitmap.m_bCompressed && !allOpaque(m_kBitmap)) m_kBitmap.releaseData();
    if (!enableBitmapDataInLockedState()) return false;
    fn(m_kBitmap);
    return true;
}

void JCImage::setUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    m_sUrl = url;
}

std::string JCImage::getUrl() {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    return m_sUrl;
}

void JCImage::setRawPixels(bool raw) {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    m_bRawPixels = raw;
}

int JCImage::getWidth() {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    return m_kBitmap.m_nWidth;
}

int JCImage::getHeight() {
    std::lock_guard<std::mutex> lock(m_kBitmapLock);
    return m_kBitmap.m_nHeight;
}

}  // namespace omsa
