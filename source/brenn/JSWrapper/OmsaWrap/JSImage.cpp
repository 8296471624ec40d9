#include "brenn/JSWrapper/OmsaWrap/JSImage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>
#include <utility>

#include "brenn/JCBrenn.h"
#include "brenn/JCProcessPaths.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/fileSystem/JCFileSystem.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"
#include "render/codecs/ImageDecode.h"
#include "render/codecs/ImageFormat.h"
#include "render/JCBrennRender.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"

namespace omsa {

const JSClassInfo JSImage::JSCLSINFO = makeJSClassInfo("JSImage");

namespace {

constexpr int kGLRGBA = 0x1908;
// What the renderer's side of an image costs beyond its pixels, as reported to the
// script engine.
constexpr int64_t kImageOverhead = 272;
constexpr int kErrorEmpty = 1;
constexpr int kErrorDecode = 500;

JCScriptRuntime* scriptRuntime() { return JCScriptRuntime::current(); }
// Script thread: the poster to the script thread, for work that ends on another thread.
IBrennThreadCmdMgr* scriptPoster() {
    JCScriptRuntime* runtime = scriptRuntime();
    return runtime != nullptr ? runtime->threadCmdMgr() : nullptr;
}
JCBrennRender* renderer() { return JCBrenn::s_pBrennRender.get(); }

// A public record of the command and the id into the delete buffer, which follows the
// whole frame; the shared area is not flushed.
void appendDeferredPublicCmd(JCPublicCmd cmd, int32_t id) {
    if (JCScriptRuntime* runtime = scriptRuntime()) runtime->appendPublicDeferredCmd(cmd, id);
}

// The directory of the raw-pixel restore files: the writable root's "appCache".
std::string appCacheDir() {
    if (JCBrenn::s_pBrenn != nullptr) return JCBrenn::s_pBrenn->m_sAppCachePath;
    return joinPath(gRedistPath, "appCache");
}

}  // namespace

JSImage::JSImage() {
    m_pClassInfo = &JSCLSINFO;
    m_pImage = new JCImage();
    JCScriptRuntime* runtime = scriptRuntime();
    JCFileResManager* files = runtime != nullptr ? runtime->fileResManager() : nullptr;
    if (JCBrennRender* render = renderer()) {
        m_pImage->setManager(render->getAtlasManager(), render->getResManager(), files, render->getImageManager());
        m_nImageID = render->getImageManager()->getImageID();
    } else {
        m_pImage->setManager(nullptr, nullptr, files, nullptr);
    }
    m_pImage->setImageID(m_nImageID);
}

JSImage::~JSImage() {
    m_kOnLoadHandle.Reset();
    m_kOnErrorHandle.Reset();
    m_kObjHandle.Reset();
    if (m_bSurveyed) JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    destroy();
}

void JSImage::exportJS() {
    JSCClass<JSImage>* binding = JSCClass<JSImage>::getInstance();
    binding->addProperty("brennImgId", &JSImage::getImageID, nullptr);
    binding->addProperty("width", &JSImage::GetWidth, nullptr);
    binding->addProperty("height", &JSImage::GetHeight, nullptr);
    binding->addProperty("src", &JSImage::getSrc, &JSImage::setSrc);
    binding->addProperty("_onload", &JSImage::getOnLoad, &JSImage::setOnLoad);
    binding->addProperty("onload", &JSImage::getOnLoad, &JSImage::setOnLoad);
    binding->addProperty("onerror", &JSImage::getOnError, &JSImage::setOnError);
    binding->addProperty("obj", &JSImage::getObj, &JSImage::setObj);
    binding->addProperty("complete", &JSImage::getComplete, nullptr);
    binding->addMethod("setSrc", &JSImage::setSrc);
    binding->addMethod("getImageData", &JSImage::getImageData);
    binding->addMethod("putBitmapData", &JSImage::putBitmapDataJS);
    binding->addMethod("syncRestoreResource", &JSImage::syncRestoreResource);
    binding->addMethod("destroy", &JSImage::destroy);
    binding->addMethod("releaseTexture", &JSImage::releaseTexture);
    binding->addMethod("enableMerageInAtlas", &JSImage::enableMerageInAtlas);
    binding->finishImpl("image");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSImage>::reset);
}

JSValueRef JSImage::handleValue(const JsObjHandleJSC& handle) {
    JSValueRef value = handle.getFunction();
    return value ? value : JSValueMakeNull(__TlsData::GetCurContext());
}

bool JSImage::postToScript(IBrennThreadCmdMgr* poster, std::function<void()> fn) {
    if (poster == nullptr) return false;
    poster->postToJS(fn);
    return true;
}

int JSImage::GetWidth() { return m_pImage != nullptr ? m_pImage->getWidth() : 0; }

int JSImage::GetHeight() { return m_pImage != nullptr ? m_pImage->getHeight() : 0; }

// ---- Loading by URL ----

void JSImage::setSrc(JsName url) {
    // A name that is refused (its line logged) loads nothing.
    if (url.m_pText == nullptr) return;
    m_sSrc = url.m_pText;
    // The load in flight goes on and takes the last src with it.
    if (m_nLoading == 1) return;
    m_nLoading = 1;
    downloadImage(false);
}

void JSImage::downloadImage(bool) {
    JCScriptRuntime* runtime = scriptRuntime();
    JCFileResManager* files = runtime != nullptr ? runtime->fileResManager() : nullptr;
    const WeakToken token = m_kLiveToken.weak();
    if (files == nullptr) {
        m_nLoading = 0;
        onError(kErrorEmpty, token);
        return;
    }
    JCFileRes* res = files->getRes(m_sSrc, 0, 0);
    // A resource that is ready answers at once, inside the registration.
    res->setOnReadyCB([this, token](JCResStateDispatcher* d) {
        if (token.lock()) onDownloadOK(d, false, token);
    });
    res->setOnErrorCB([this, token](JCResStateDispatcher* d, int code) {
        if (token.lock()) onDownloadError(d, code, token);
    });
}

void JSImage::onDownloadOK(JCResStateDispatcher* res, bool, WeakToken token) {
    if (!token.lock()) return;
    m_nLoading = 0;
    auto* file = static_cast<JCFileRes*>(res);
    if (file->m_spData == nullptr || file->m_nLen <= 0) {
        onError(kErrorEmpty, token);
        return;
    }
    JSImage* self = this;
    IBrennThreadCmdMgr* poster = scriptPoster();
    // The decoder holds its own share of the bytes; the resource drops its share after
    // its callbacks.
    const bool queued = loadImageMemASync(
        g_DecThread, file->m_spData, file->m_nLen,
        [self, token, poster](BitmapData bitmap) { onDecodeEndDecThread(self, bitmap, token, poster); });
    if (!queued) {
        LOGE("JSImage::onDownloadOK the image decode thread does not run: %s", urlForLog(m_sSrc.c_str()).c_str());
        onError(kErrorDecode, token);
    }
}

void JSImage::onDownloadError(JCResStateDispatcher*, int code, WeakToken token) {
    if (!token.lock()) return;
    m_nLoading = 0;
    onError(code, token);
}

void JSImage::onDecodeEndDecThread(JSImage* self, BitmapData bitmap, WeakToken token, IBrennThreadCmdMgr* poster) {
    // Whatever becomes of the posting, the holder frees the arrays it still has.
    auto decoded = std::make_shared<DecodedBitmap>(bitmap);
    postToScript(poster, [self, decoded, token] { onDecodeEnd(self, decoded, token); });
}

void JSImage::onDecodeEnd(JSImage* self, std::shared_ptr<DecodedBitmap> decoded, WeakToken token) {
    if (!token.lock()) {
        LOGE("jsimg GCed");
        return;  // the holder frees the decoded arrays
    }
    // destroy() ran while the picture was decoding.
    if (self->m_pImage == nullptr) return;
    BitmapData bitmap = decoded->take();
    self->m_bDecodedOK = bitmap.m_nWidth >= 1 && bitmap.m_nHeight >= 1 && bitmap.m_pImageData != nullptr;
    self->m_bHasProfile = bitmap.m_pExtra != nullptr;
    // The decoders end the profile bytes with a zero byte.
    self->m_sProfile = bitmap.m_pExtra != nullptr ? std::string(bitmap.m_pExtra) : std::string();
    // The pixels held before are freed; an image made from raw pixels is a decoded one
    // again.
    self->m_pImage->setBitmapData(bitmap, false, self->m_sSrc);
    self->onLoaded(token);
}

void JSImage::onLoaded(WeakToken token) {
    JSImage* self = this;
    postToScript(scriptPoster(), [self, token] {
        if (token.lock()) self->onLoadedCallJSFunction(token);
    });
}

void JSImage::onLoadedCallJSFunction(WeakToken token) {
    if (!token.lock() || m_pImage == nullptr) return;
    if (!m_bDecodedOK) {
        // The decoders' own lines (libjpeg's, for one) cannot name the file: this one does.
        LOGW("JSImage: the image %s was read and does not decode: it is no PNG, JPEG, GIF or PVR picture, or a "
             "damaged one", urlForLog(m_sSrc.c_str()).c_str());
        LOGW("download image file error! %s\n", urlForLog(m_sSrc.c_str()).c_str());
        m_kOnErrorHandle.Call(kErrorDecode);
        return;
    }
    sendCreateImageMsgToRenderThread();
    if (m_bHasProfile) {
        const std::string profile = m_sProfile;
        m_kOnLoadHandle.Call(profile.c_str());
    } else {
        m_kOnLoadHandle.Call();
    }
}

void JSImage::onError(int code, WeakToken token) {
    JSImage* self = this;
    // Without a script thread to post to, the notice runs here.
    if (!postToScript(scriptPoster(), [self, code, token] {
            if (token.lock()) self->onErrorCallJSFunction(code, token);
        })) {
        onErrorCallJSFunction(code, token);
    }
}

void JSImage::onErrorCallJSFunction(int code, WeakToken token) {
    if (!token.lock()) return;
    LOGW("download image file error! %s\n", urlForLog(m_sSrc.c_str()).c_str());
    m_kOnErrorHandle.Call(code);
}

// ---- The renderer's records ----

void JSImage::sendCreateImageMsgToRenderThread() {
    if (m_pImage == nullptr) return;
    const int64_t bytes = static_cast<int64_t>(m_pImage->getWidth()) * m_pImage->getHeight() * 4 + kImageOverhead;
    AdjustAmountOfExternalAllocatedMemory(static_cast<int>(std::min<int64_t>(bytes, INT_MAX)));
    if (!m_bSurveyed) {
        JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
        m_bSurveyed = true;
    }
    // A lost texture is read again from here.
    m_pImage->setUrl(m_sSrc);
    if (JCScriptRuntime* runtime = scriptRuntime()) {
        // The render side takes an address from a record only when it was entered here
        // under the record's id: a script writing records of its own cannot hand it one.
        if (JCBrennRender* render = renderer()) render->getLiveImages().add(m_pImage, m_nImageID);
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_pImage));
        // The address follows the id directly, low word first.
        runtime->appendPublicCmd(JCPublicCmd::createImage, m_nImageID, static_cast<uint32_t>(address),
                                 static_cast<uint32_t>(address >> 32));
        m_bHandedOver = true;
    }
    m_bComplete = true;
}

void JSImage::destroy() {
    if (m_pImage == nullptr) return;
    appendDeferredPublicCmd(JCPublicCmd::deleteImage, m_nImageID);
    // The renderer deletes an image it was given; one it never saw is freed here. Its
    // id is freed by the delete record either way.
    if (!m_bHandedOver) delete m_pImage;
    m_pImage = nullptr;
}

void JSImage::releaseTexture() {
    if (m_pImage == nullptr) return;
    appendDeferredPublicCmd(JCPublicCmd::ImageReleaseTexture, m_nImageID);
}

void JSImage::enableMerageInAtlas(bool flag) {
    if (m_pImage == nullptr) return;
    // Until the renderer has the image it is this object's alone: the flag is set now,
    // so that it holds for the image's first placement.
    if (!m_bHandedOver) m_pImage->m_bMergeInAtlas = flag;
    if (JCScriptRuntime* runtime = scriptRuntime()) {
        runtime->appendPublicCmd(JCPublicCmd::ImageEnableMerageInAtlas, m_nImageID, int32_t{flag ? 1 : 0});
    }
}

// ---- Pixels in and out ----

void JSImage::putBitmapDataJS(JSValueRef buffer, int w, int h) {
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    if (!extractJSAB(buffer, data)) {
        LOGE("JSImage::pushBitmapData param is not an ArrayBuffer!");
        return;
    }
    size_t bytes = 0;
    if (!imageByteSize(w, h, 4, bytes)) {
        LOGE("JSImage::pushBitmapData width and height must be from 1 to %d, not %d x %d", kMaxImageSide, w, h);
        return;
    }
    if (data.m_nLen < 0 || static_cast<size_t>(data.m_nLen) < bytes) {
        LOGE("JSImage::pushBitmapData array buffer size < width * height * 4");
        return;
    }
    putBitmapData(data.m_pBuffer, w, h);
}

bool JSImage::putBitmapData(const char* pixels, int w, int h) {
    if (m_pImage == nullptr) return false;
    size_t bytes = 0;
    if (!imageByteSize(w, h, 4, bytes)) {
        LOGE("JSImage::pushBitmapData width and height must be from 1 to %d, not %d x %d", kMaxImageSide, w, h);
        return false;
    }
    if (m_pImage->isCompressed()) {
        LOGE("JSImage::pushBitmapData compressed texture do not support putBitmapData!");
        return false;
    }
    const std::string dir = appCacheDir();
    char name[kRestoreNameSize];
    const int length = std::snprintf(name, sizeof name, "%s/%d.KelvradImg", dir.c_str(), m_nImageID);
    if (length < 0 || static_cast<size_t>(length) >= sizeof name) {
        LOGE("JSImage::pushBitmapData the restore file name would be longer than %d bytes: %s",
             static_cast<int>(sizeof name - 1), dir.c_str());
        return false;
    }

    BitmapData bitmap;
    bitmap.m_bPremultiplyAlpha = false;
    bitmap.m_nGLFormat = kGLRGBA;
    bitmap.m_nWidth = w;
    bitmap.m_nHeight = h;
    bitmap.m_fTextureHeight = static_cast<float>(h);
    bitmap.m_fTextureWidth = static_cast<float>(w);
    bitmap.m_pImageData = new (std::nothrow) char[bytes];
    if (bitmap.m_pImageData == nullptr) {
        LOGE("JSImage::pushBitmapData no memory for the %d x %d pixels", w, h);
        return false;
    }
    std::memcpy(bitmap.m_pImageData, pixels, bytes);

    // The raw rows, without a header: the renderer rebuilds a lost texture from them.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!writeFileSync1(name, bitmap.m_pImageData, static_cast<int>(bytes), 0)) {
        LOGE("JSImage::pushBitmapData cannot write the restore file %s", name);
    }

    m_sSrc = name;
    m_pImage->setBitmapData(bitmap, true, m_sSrc);
    sendCreateImageMsgToRenderThread();
    return true;
}

JSValueRef JSImage::getImageData(int x, int y, int w, int h) {
    JSContextRef ctx = __TlsData::GetCurContext();
    JSValueRef null = JSValueMakeNull(ctx);
    if (!m_bComplete || m_pImage == nullptr || m_pImage->isCompressed()) return null;
    // The sizes stay when the pixels are released: the range is checked before any
    // reading. Sums in 64 bits, so that no range wraps round.
    const int64_t width = m_pImage->getWidth();
    const int64_t height = m_pImage->getHeight();
    if (x < 0 || y < 0 || w < 0 || h < 0 || x >= width || y >= height || int64_t{x} + w > width ||
        int64_t{y} + h > height) {
        return null;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const size_t total = rowBytes * static_cast<size_t>(h);
    std::unique_ptr<char[]> out;
    bool copied = false;
    m_pImage->readBitmapData([&](const BitmapData& b) {
        // The bitmap may have changed size since the check (new pixels from the render
        // side's reload never do, but be strict).
        if (b.m_bCompressed || b.m_nWidth != width || b.m_nHeight != height) return;
        out.reset(total > 0 ? new char[total] : nullptr);
        const char* src = b.m_pImageData;
        for (int r = 0; r < h; ++r) {
            const size_t from = (static_cast<size_t>(x) + (static_cast<size_t>(y) + r) * static_cast<size_t>(width)) * 4;
            std::memcpy(out.get() + rowBytes * static_cast<size_t>(r), src + from, rowBytes);
        }
        copied = true;
    });
    if (!copied) return null;
    // Outside the image's lock: making a script value may run the collector.
    return adoptJSAB(out.release(), static_cast<int>(total));
}

}  // namespace omsa
