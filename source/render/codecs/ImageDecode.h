#pragma once
// Image bytes to bitmaps: the encoded format told by its first bytes, a synchronous
// decode on the calling thread, and an asynchronous one on a worker thread (the engine
// passes its "image decode" thread).
#include <functional>
#include <memory>

namespace omsa {

class BitmapData;
class JCWorkerThread;

// What getImgType answers.
enum ImageType {
    IMAGE_TYPE_JPEG = 0,
    IMAGE_TYPE_PNG = 1,
    IMAGE_TYPE_GIF = 2,
    IMAGE_TYPE_PVR = 4,
    IMAGE_TYPE_UNKNOWN = 7,
};

// The format of the bytes by their signature: 0x89 "PNG", "GIF8", 0xFF 0xD8 0xFF (JPEG)
// or a PVR version 3 header; anything else, and fewer than four bytes, is
// IMAGE_TYPE_UNKNOWN.
int getImgType(const char* data, int length);

// Decodes the bytes with the decoder their signature names. On success out receives the
// whole decoded record, arrays included, whose previous arrays are overwritten, not
// freed: pass a record that holds none. On failure, or for bytes of no known format,
// false with out's fields as they were but for 32 bits a pixel, and nothing allocated.
bool loadImageMemSync(const char* data, int length, BitmapData& out);

// Receives the decoded record by value and owns its arrays; the pixels are null when the
// decode failed.
using ImageDecodedCallback = std::function<void(BitmapData)>;

// Queues the decode of length bytes of data on thread and returns at once; the task holds
// its share of the bytes until it ends. When it returns true the callback runs exactly
// once: on thread, after the decode; or, should the thread drop the task unrun (it was
// stopped first), with an empty record on the thread that drops it. False when thread is
// null or already stopped: nothing was queued and the callback never runs.
bool loadImageMemASync(JCWorkerThread* thread, std::shared_ptr<char[]> data, int length,
                       ImageDecodedCallback callback);

}  // namespace omsa
