/*
 * Chooses a decoder from an image's leading bytes and runs it on the calling thread or on a
 * worker. loadImageMemSync decodes into a local record and hands it over only on success.
 * loadImageMemASync posts a lambda that shares a DecodeTask, which runs the same synchronous
 * decode; if the lambda is destroyed unrun, the task's destructor reports the empty result.
 */
#include "render/codecs/ImageDecode.h"

#include <cstdint>
#include <utility>

#include "common/JCWorkerThread.h"
#include "common/util/ImageSignature.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/GifLoader.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "render/codecs/PvrLoader.h"

namespace omsa {

namespace {

// One queued decode. It calls back exactly once: from run(), or from its destructor
// when the thread drops the task without running it.
class DecodeTask {
public:
    DecodeTask(std::shared_ptr<char[]> data, int length, ImageDecodedCallback callback)
        : m_spData(std::move(data)), m_nLength(length), m_fnCallback(std::move(callback)) {}
    ~DecodeTask() {
        // finish() empties m_fnCallback, so a task that has already reported does not call again
        // here.
        if (m_fnCallback) finish(BitmapData());
    }
    // A copy would carry a second callback and break the single call.
    DecodeTask(const DecodeTask&) = delete;
    DecodeTask& operator=(const DecodeTask&) = delete;

    void run() {
        BitmapData bitmap;
        // A failed decode allocates nothing, so the record's pixels stay null.
        loadImageMemSync(m_spData.get(), m_nLength, bitmap);
        finish(bitmap);
    }

private:
    void finish(const BitmapData& bitmap) {
        // The callback is moved out and the task's share of the bytes released before the call, so
        // the encoded data is not held by the task while the callback works.
        ImageDecodedCallback callback = std::move(m_fnCallback);
        m_fnCallback = nullptr;
        m_spData.reset();
        if (callback) callback(bitmap);
    }

    std::shared_ptr<char[]> m_spData;
    int m_nLength;
    ImageDecodedCallback m_fnCallback;
};

}  // namespace

int getImgType(const char* data, int length) {
    if (data == nullptr || length < 4) return IMAGE_TYPE_UNKNOWN;
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    // Built lowest byte first whatever the machine's byte order: 0x89 "PNG" becomes 0x474E5089.
    const uint32_t word = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    if (word == 0x474E5089u) return IMAGE_TYPE_PNG;
    if (word == 0x38464947u) return IMAGE_TYPE_GIF;
    // The mask drops the fourth byte, which differs between JPEG files.
    if ((word & 0xFFFFFFu) == 0xFFD8FFu) return IMAGE_TYPE_JPEG;
    if (isPvrV3(data, length)) return IMAGE_TYPE_PVR;
    return IMAGE_TYPE_UNKNOWN;
}

bool loadImageMemSync(const char* data, int length, BitmapData& out) {
    out.m_nBpp = 32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    BitmapData decoded;
    bool ok = false;
    switch (getImgType(data, length)) {
        case IMAGE_TYPE_JPEG:
            ok = LoadJpegFromMem(&decoded, bytes, length);
            break;
        case IMAGE_TYPE_PNG:
            decoded.m_pImageData = ReadPNGFromMem(&decoded, bytes, length);
            ok = decoded.m_pImageData != nullptr;
            break;
        case IMAGE_TYPE_GIF:
            ok = LoadGif(&decoded, bytes, length) > 0;
            break;
        case IMAGE_TYPE_PVR:
            ok = LoadPVRV3NewFromMem(&decoded, bytes, length);
            break;
        default:
            return false;
    }
    if (ok) out = decoded;
    return ok;
}

bool loadImageMemASync(JCWorkerThread* thread, std::shared_ptr<char[]> data, int length,
                       ImageDecodedCallback callback) {
    if (thread == nullptr || thread->isStop()) return false;
    // DecodeTask cannot be copied, so the lambda holds it through a shared pointer.
    auto task = std::make_shared<DecodeTask>(std::move(data), length, std::move(callback));
    thread->post([task] { task->run(); });
    return true;
}

}  // namespace omsa
