// The bitmap record, format recognition and the two ways of decoding: synchronously on
// the caller's thread and asynchronously on a worker thread, whose callback runs exactly
// once whatever happens to the task.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/JCWorkerThread.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageDecode.h"
#include "render/codecs/PngCodec.h"
#include "support/GifWriter.h"
#include "support/PvrWriter.h"

namespace OMSA_UNITY_ID {

using omsa::BitmapData;
using CharBytes = std::vector<char>;

template <typename T>
CharBytes asChars(const std::vector<T>& v) {
    return CharBytes(v.begin(), v.end());
}

// ---- BitmapData ----

struct PremultiplyCase {
    std::array<uint8_t, 4> in;
    std::array<uint8_t, 4> out;
};

TEST(BitmapData, PremultipliesEachPixelToTheNearestValueOnce) {
    // Each channel becomes c * a / 255 rounded to nearest: 200 at alpha 128 is 100.39, so 100.
    // Other rows tell rounding from truncation: 1 at alpha 254 is 0.996 and must give 1, 128 at
    // alpha 127 is 63.75 and must give 64, while 128 at alpha 254 is 127.498 and stays 127.
    const std::vector<PremultiplyCase> cases = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
        {{10, 20, 30, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{255, 255, 255, 1}, {1, 1, 1, 1}},
        {{255, 128, 1, 254}, {254, 127, 1, 254}},
        {{3, 127, 128, 127}, {1, 63, 64, 127}},
    };
    std::vector<uint8_t> pixels;
    for (const PremultiplyCase& c : cases) pixels.insert(pixels.end(), c.in.begin(), c.in.end());
    // The record points into the vector's own memory and the conversion works in place, so the
    // results are read from pixels and releaseData is not called on this record.
    BitmapData bitmap(reinterpret_cast<char*>(pixels.data()), static_cast<int>(cases.size()), 1);
    EXPECT_EQ(bitmap.premultiplyAlphaData(), reinterpret_cast<char*>(pixels.data()));
    EXPECT_TRUE(bitmap.m_bPremultiplyAlpha);
    const std::vector<uint8_t> once = pixels;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::array<uint8_t, 4> got = {once[i * 4], once[i * 4 + 1], once[i * 4 + 2], once[i * 4 + 3]};
        EXPECT_EQ(got, cases[i].out) << "case " << i;
    }
    // Multiplying again would turn the first channel, now 100, into 50.
    bitmap.premultiplyAlphaData();
    EXPECT_EQ(pixels, once) << "a second call changes nothing";
}

TEST(BitmapData, FillConstructorOwnsItsPixelsUntilReleased) {
    // The fill colour holds red in its lowest byte and alpha in its highest, so 0x80402010 is
    // stored as the bytes 10 20 40 80. The value does not fit a signed int, hence the cast.
    BitmapData filled(3, 2, false, static_cast<int>(0x80402010u));
    ASSERT_NE(filled.m_pImageData, nullptr);
    EXPECT_EQ(filled.m_nWidth, 3);
    EXPECT_EQ(filled.m_nHeight, 2);
    EXPECT_EQ(filled.m_nBpp, 32);
    EXPECT_EQ(filled.m_nGLFormat, 0x1908);
    EXPECT_EQ(filled.m_fTextureWidth, 3.f);
    for (int i = 0; i < 6; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(filled.m_pImageData) + i * 4;
        EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), (std::array<uint8_t, 4>{0x10, 0x20, 0x40, 0x80}));
    }
    filled.m_pExtra = new char[1]{0};
    filled.m_bPremultiplyAlpha = true;
    filled.releaseData();
    EXPECT_EQ(filled.m_pImageData, nullptr);
    EXPECT_EQ(filled.m_pExtra, nullptr);
    EXPECT_FALSE(filled.m_bPremultiplyAlpha);

    BitmapData empty;
    empty.releaseData();
    empty.releaseData();
    EXPECT_EQ(empty.m_pImageData, nullptr);
    // With no pixels the call returns null and leaves the flag false, so the record does not claim
    // a conversion that never happened.
    EXPECT_EQ(empty.premultiplyAlphaData(), nullptr);
    EXPECT_FALSE(empty.m_bPremultiplyAlpha);

    // 16385 x 1 needs only 65540 bytes, so that refusal is about the length of the side, not the
    // memory. A refused record also has width 0, so it does not describe pixels it lacks.
    for (auto [w, h] : {std::pair{0, 4}, {-3, 4}, {16385, 1}}) {
        BitmapData refused(w, h, false, 0);
        EXPECT_EQ(refused.m_pImageData, nullptr) << w << "x" << h;
        EXPECT_EQ(refused.m_nWidth, 0);
    }
}

// ---- Format recognition ----

struct TypeCase {
    const char* name;
    CharBytes bytes;
    int type;
};

CharBytes pvrWord(size_t length) {
    CharBytes b(length, 0);
    const char word[4] = {'P', 'V', 'R', 3};
    std::memcpy(b.data(), word, std::min<size_t>(4, length));
    return b;
}

TEST(ImageType, TellsTheFormatByItsFirstBytes) {
    // Length matters as well as the signature: 52 bytes is the size of a PVR version 3 header, so
    // the word in 40 bytes is not enough, and three correct JPEG bytes are still unknown.
    const std::vector<TypeCase> cases = {
        {"jpeg", {char(0xFF), char(0xD8), char(0xFF), char(0xE0)}, omsa::IMAGE_TYPE_JPEG},
        {"png", {char(0x89), 'P', 'N', 'G', '\r', '\n'}, omsa::IMAGE_TYPE_PNG},
        {"gif87a", {'G', 'I', 'F', '8', '7', 'a'}, omsa::IMAGE_TYPE_GIF},
        {"gif89a", {'G', 'I', 'F', '8', '9', 'a'}, omsa::IMAGE_TYPE_GIF},
        {"pvr of 60 bytes", pvrWord(60), omsa::IMAGE_TYPE_PVR},
        {"pvr of 52 bytes", pvrWord(52), omsa::IMAGE_TYPE_PVR},
        {"pvr word in 40 bytes", pvrWord(40), omsa::IMAGE_TYPE_UNKNOWN},
        {"jpeg without its third byte", {char(0xFF), char(0xD8), 0, 0}, omsa::IMAGE_TYPE_UNKNOWN},
        {"text", {'<', 'h', 't', 'm', 'l', '>'}, omsa::IMAGE_TYPE_UNKNOWN},
        {"three bytes of jpeg", {char(0xFF), char(0xD8), char(0xFF)}, omsa::IMAGE_TYPE_UNKNOWN},
        {"two bytes", {char(0x89), 'P'}, omsa::IMAGE_TYPE_UNKNOWN},
        {"nothing", {}, omsa::IMAGE_TYPE_UNKNOWN},
    };
    for (const TypeCase& c : cases) {
        // An exact-size copy, so that a read past the end is caught.
        std::unique_ptr<char[]> block(new char[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), block.get());
        EXPECT_EQ(omsa::getImgType(block.get(), static_cast<int>(c.bytes.size())), c.type) << c.name;
    }
    // The empty case above passes a non-null block of size 0, so a null pointer with a positive
    // length is tested separately.
    EXPECT_EQ(omsa::getImgType(nullptr, 10), omsa::IMAGE_TYPE_UNKNOWN);
}

// ---- Synchronous decode ----

CharBytes smallPng() {
    const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9};
    return omsa::convertBitmapToPng(reinterpret_cast<const char*>(px.data()), 2, 2, 8);
}

TEST(ImageDecodeSync, DispatchesToTheDecoderOfTheSignature) {
    const CharBytes png = smallPng();
    omsa_test::GifFrame frame;
    frame.width = 2;
    frame.height = 1;
    // Index 1 comes first and selects the second palette entry (4, 5, 6), so the first decoded
    // byte must be 4; mixing up the indices would give 1.
    frame.indices = {1, 0};
    const CharBytes gif = asChars(omsa_test::gifFile(2, 1, {{1, 2, 3}, {4, 5, 6}}, {frame}));
    const CharBytes pvr = asChars(omsa_test::pvrFile({}, {}, omsa_test::PvrBytes(8, 0x55)));

    BitmapData a;
    ASSERT_TRUE(omsa::loadImageMemSync(png.data(), static_cast<int>(png.size()), a));
    EXPECT_EQ(a.m_nWidth, 2);
    EXPECT_FALSE(a.m_bCompressed);
    // Byte 7 is the alpha of the second pixel, 1 * 4 + 3. Premultiplying leaves alpha alone, so
    // the check does not depend on whether the decoder did it.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(a.m_pImageData)[7], 128);
    a.releaseData();

    BitmapData g;
    ASSERT_TRUE(omsa::loadImageMemSync(gif.data(), static_cast<int>(gif.size()), g));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(g.m_pImageData)[0], 4);
    g.releaseData();

    BitmapData p;
    ASSERT_TRUE(omsa::loadImageMemSync(pvr.data(), static_cast<int>(pvr.size()), p));
    EXPECT_TRUE(p.m_bCompressed);
    EXPECT_EQ(p.m_nGLFormat, 0x9274);
    p.releaseData();
}

TEST(ImageDecodeSync, AFailedDecodeLeavesTheRecordAsItWas) {
    CharBytes png = smallPng();
    // The signature survives the cut, so the PNG decoder is chosen and fails midway: the last 20
    // bytes are the 12-byte IEND chunk and the end of the chunk before it. The junk fails earlier,
    // at recognition.
    png.resize(png.size() - 20);
    CharBytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    for (CharBytes* bytes : {&png, &junk}) {
        BitmapData out;
        // Arbitrary sizes that a decoder storing its results too early would overwrite.
        out.m_nWidth = 7;
        out.m_nHeight = 9;
        EXPECT_FALSE(omsa::loadImageMemSync(bytes->data(), static_cast<int>(bytes->size()), out));
        EXPECT_EQ(out.m_pImageData, nullptr);
        EXPECT_EQ(out.m_pExtra, nullptr);
        EXPECT_EQ(out.m_nWidth, 7);
        EXPECT_EQ(out.m_nHeight, 9);
    }
}

// ---- Asynchronous decode ----

// Records the callbacks of one decode.
struct Completion {
    std::mutex lock;
    std::condition_variable changed;
    int calls = 0;
    bool hadPixels = false;
    int width = 0;
    std::thread::id thread;
    omsa::JCWorkerThread* worker = nullptr;

    omsa::ImageDecodedCallback callback() {
        // Captures this, so the Completion has to outlive the task. The bitmap's pixels belong to
        // the callback, which releases them.
        return [this](BitmapData bitmap) {
            // Taken before releaseData, which sets the pointer to null; the width is still
            // readable afterwards.
            const bool pixels = bitmap.m_pImageData != nullptr;
            bitmap.releaseData();
            // Notified under the lock: the waiter may destroy this the moment it wakes.
            std::lock_guard<std::mutex> hold(lock);
            ++calls;
            hadPixels = pixels;
            width = bitmap.m_nWidth;
            thread = std::this_thread::get_id();
            worker = omsa::JCWorkerThread::getCurThread();
            changed.notify_all();
        };
    }
    void waitForCall() {
        std::unique_lock<std::mutex> hold(lock);
        // The predicate covers a callback that ran before the wait began, as well as a spurious
        // wake.
        changed.wait(hold, [this] { return calls > 0; });
    }
};

// Runs nothing on the thread but a marker, and waits for it: every task queued before it
// has then finished.
void drain(omsa::JCWorkerThread& thread) {
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    // The marker refers to this function's locals, so drain must not return before it has run. On
    // a thread that was never started the wait would not end.
    thread.post([&] {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        ran.notify_all();
    });
    std::unique_lock<std::mutex> hold(lock);
    ran.wait(hold, [&] { return done; });
}

std::shared_ptr<char[]> share(const CharBytes& bytes) {
    std::shared_ptr<char[]> block(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

TEST(ImageDecodeAsync, JunkCallsBackOnceOnTheDecodeThreadWithoutPixels) {
    omsa::JCWorkerThread thread;
    thread.setThreadName("image decode");
    thread.start();
    Completion done;
    const CharBytes junk(100, 'x');
    // True means only that the task was queued; the failed decode is reported through the
    // callback.
    ASSERT_TRUE(omsa::loadImageMemASync(&thread, share(junk), static_cast<int>(junk.size()), done.callback()));
    done.waitForCall();
    // The wait ends at the first callback. Draining the queue gives a second one from the same
    // task time to show up, so a count of 1 means exactly once.
    drain(thread);
    std::lock_guard<std::mutex> hold(done.lock);
    EXPECT_EQ(done.calls, 1);
    EXPECT_FALSE(done.hadPixels);
    EXPECT_EQ(done.worker, &thread);
    EXPECT_NE(done.thread, std::this_thread::get_id());
}

TEST(ImageDecodeAsync, AnImageArrivesDecodedAndTheBytesStayAliveUntilThen) {
    omsa::JCWorkerThread thread;
    thread.start();
    Completion done;
    // The caller's share goes at once; the task keeps its own.
    {
        const CharBytes png = smallPng();
        ASSERT_TRUE(omsa::loadImageMemASync(&thread, share(png), static_cast<int>(png.size()), done.callback()));
    }
    done.waitForCall();
    std::lock_guard<std::mutex> hold(done.lock);
    EXPECT_EQ(done.calls, 1);
    EXPECT_TRUE(done.hadPixels);
    EXPECT_EQ(done.width, 2);
    EXPECT_EQ(done.worker, &thread);
}

// The return value divides the responsibility: after false no callback comes, so the caller has to
// handle the failure itself.
TEST(ImageDecodeAsync, ATaskThatCannotBeQueuedNeverCallsBack) {
    Completion done;
    const CharBytes png = smallPng();
    EXPECT_FALSE(omsa::loadImageMemASync(nullptr, share(png), static_cast<int>(png.size()), done.callback()));
    omsa::JCWorkerThread stopped;
    stopped.start();
    stopped.stop();
    EXPECT_FALSE(omsa::loadImageMemASync(&stopped, share(png), static_cast<int>(png.size()), done.callback()));
    EXPECT_EQ(done.calls, 0);
}

TEST(ImageDecodeAsync, ATaskDroppedUnrunCallsBackOnceWithoutPixels) {
    // Declared outside the block because the callback writes to it while idle is being destroyed.
    Completion done;
    const CharBytes png = smallPng();
    {
        // Never started: the task waits in the queue until the thread goes.
        omsa::JCWorkerThread idle;
        ASSERT_TRUE(omsa::loadImageMemASync(&idle, share(png), static_cast<int>(png.size()), done.callback()));
        EXPECT_EQ(done.calls, 0);
    }
    // No wait is needed: the queued task is dropped in the destructor of idle, and its callback
    // runs there on this thread.
    EXPECT_EQ(done.calls, 1);
    EXPECT_FALSE(done.hadPixels);
    EXPECT_EQ(done.thread, std::this_thread::get_id());
}

}  // namespace OMSA_UNITY_ID
