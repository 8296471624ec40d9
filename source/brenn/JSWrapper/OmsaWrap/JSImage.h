#pragma once
// The script class "image": the script's picture object. It loads an encoded picture by
// URL through the engine's file resources (cache, bundle or network), has it decoded on
// the "image decode" thread, takes the decoded bitmap back on the script thread, hands
// its render-side image (JCImage) to the renderer with a public createImage record and
// then calls onload; or calls onerror with a code. It can also be built from RGBA pixels
// the script gives (putBitmapData), keeping a raw copy on disk that the renderer rebuilds
// a lost texture from, hand pixels back (getImageData), and ask the renderer to drop the
// texture or the whole image.
//
// Records it writes (public dispatcher, little-endian 32-bit words):
//   createImage            [0][1][id][address of the JCImage, 8 bytes]  render buffer
//   deleteImage            [0][2][id]                                   delete buffer
//   ImageEnableMerageInAtlas [0][27][id][flag 1 or 0]                   render buffer
//   ImageReleaseTexture    [0][28][id]                                  delete buffer
// The render buffer's records follow everything the script wrote before them (the
// shared area is flushed first); the delete buffer follows the whole frame.
//
// Ownership of the JCImage: the object owns it until the first createImage record; from
// then on the renderer does (its list of live images until the record is read, then its
// image manager), and the object keeps the pointer to read the size and pixels and to
// write new pixels, all under the image's own lock. An image that never
// went to the renderer is freed by destroy() or the object's end.
//
// Script thread only, but for the decode thread's hand-back, which only posts on.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"
#include "render/codecs/BitmapData.h"

namespace omsa {

class IBrennThreadCmdMgr;
class JCImage;
class JCResStateDispatcher;

class JSImage : public JsObjBase, public JSObjNode {
public:
    // The restore file's name is formatted into a buffer of this many bytes.
    static constexpr size_t kRestoreNameSize = 1024;
    // The memory survey's name and size for an image handed to the renderer.
    static constexpr const char* kSurveyName = "image";
    static constexpr int kSurveySize = 1024;

    // A decoded bitmap on its way to the script thread. It frees its arrays unless they
    // were taken, so a hand-back dropped on the way (the script thread gone) loses
    // nothing.
    struct DecodedBitmap {
        explicit DecodedBitmap(const BitmapData& b) : m_kBitmap(b) {}
        ~DecodedBitmap() { m_kBitmap.releaseData(); }
        DecodedBitmap(const DecodedBitmap&) = delete;
        DecodedBitmap& operator=(const DecodedBitmap&) = delete;
        // The record with its arrays; this one keeps none.
        BitmapData take() {
            BitmapData out = m_kBitmap;
            m_kBitmap.m_pImageData = nullptr;
            m_kBitmap.m_pExtra = nullptr;
            m_kBitmap.m_nExtraLength = 0;
            return out;
        }
        BitmapData m_kBitmap;
    };
    using WeakToken = std::weak_ptr<int>;

    // A new JCImage with the renderer's managers and an id from its image manager.
    JSImage();
    // Script thread, when the script engine finalises the object: the handles are
    // emptied, the survey entry goes and destroy() runs.
    ~JSImage() override;
    JSImage(const JSImage&) = delete;
    JSImage& operator=(const JSImage&) = delete;

    // Registers the class "image" for the current script context.
    static void exportJS();

    // ---- Script members ----
    int getImageID() { return m_nImageID; }
    // The bitmap's size; 0 after destroy().
    int GetWidth();
    int GetHeight();
    std::string getSrc() { return m_sSrc; }
    JSValueRef getOnLoad() { return handleValue(m_kOnLoadHandle); }
    void setOnLoad(JSValueRef fn) { m_kOnLoadHandle.set(0, this, fn); }
    JSValueRef getOnError() { return handleValue(m_kOnErrorHandle); }
    void setOnError(JSValueRef fn) { m_kOnErrorHandle.set(1, this, fn); }
    JSValueRef getObj() { return handleValue(m_kObjHandle); }
    void setObj(JSValueRef value) { m_kObjHandle.set(2, this, value); }
    bool getComplete() { return m_bComplete; }

    // Loads url: src becomes url; while a load is in flight nothing more starts (its
    // result is stored, src keeps the last value). Null does nothing.
    void setSrc(JsName url);
    // An ArrayBuffer, or null: outside the bitmap, before the image is complete, after
    // destroy(), or when its pixels cannot be had.
    JSValueRef getImageData(int x, int y, int w, int h);
    // buffer: an ArrayBuffer or typed array of at least w * h * 4 bytes of RGBA rows.
    void putBitmapDataJS(JSValueRef buffer, int w, int h);
    // Does nothing; false.
    bool syncRestoreResource() { return false; }
    void destroy();
    void releaseTexture();
    void enableMerageInAtlas(bool flag);

    // ---- Native steps (script thread unless said otherwise) ----

    // Starts the resource's load of src; the argument changes nothing.
    void downloadImage(bool);
    void onDownloadOK(JCResStateDispatcher* res, bool, WeakToken token);
    void onDownloadError(JCResStateDispatcher* res, int code, WeakToken token);
    // The "image decode" thread: posts the bitmap on to the script thread through poster
    // (taken on the script thread when the decode was queued).
    static void onDecodeEndDecThread(JSImage* self, BitmapData bitmap, WeakToken token, IBrennThreadCmdMgr* poster);
    // The bitmap's arrays are taken over whether or not the object still lives.
    static void onDecodeEnd(JSImage* self, std::shared_ptr<DecodedBitmap> bitmap, WeakToken token);
    void onLoaded(WeakToken token);
    void onLoadedCallJSFunction(WeakToken token);
    void onError(int code, WeakToken token);
    void onErrorCallJSFunction(int code, WeakToken token);
    // Makes the image from w * h * 4 bytes of RGBA rows (copied) with its restore file,
    // and writes the create record. False, with an error line and nothing changed, for a
    // size that is not positive or too large, a compressed bitmap or a restore file name
    // that does not fit.
    bool putBitmapData(const char* pixels, int w, int h);
    // Hands the image to the renderer: memory accounting, the image's URL, the
    // createImage record, complete.
    void sendCreateImageMsgToRenderThread();

    // The render-side image, null after destroy(); for tests.
    JCImage* getImage() const { return m_pImage; }
    // Whether the renderer has been handed the image; for tests.
    bool handedOver() const { return m_bHandedOver; }

    static const JSClassInfo JSCLSINFO;

private:
    static JSValueRef handleValue(const JsObjHandleJSC& handle);
    // Posts fn to the script thread through poster; false when there is none.
    static bool postToScript(IBrennThreadCmdMgr* poster, std::function<void()> fn);

    JsObjHandleJSC m_kOnLoadHandle;
    JsObjHandleJSC m_kOnErrorHandle;
    JsObjHandleJSC m_kObjHandle;
    bool m_bComplete = false;
    JSLiveToken m_kLiveToken;
    JCImage* m_pImage = nullptr;
    int32_t m_nImageID = -1;
    std::string m_sSrc;
    int m_nLoading = 0;
    // The renderer has been given the image by a create record: it owns it from then on.
    bool m_bHandedOver = false;
    // The object is in the memory survey (from its first create record).
    bool m_bSurveyed = false;
    // What the last decode gave, for its load notice: whether it has pixels and a size,
    // and the profile text the file carried, if any.
    bool m_bDecodedOK = false;
    bool m_bHasProfile = false;
    std::string m_sProfile;
};

}  // namespace omsa
