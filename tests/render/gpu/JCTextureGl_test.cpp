// Textures on a real GL context: storage sizes, where bordered and plain uploads land,
// compressed uploads, and the resource manager dropping and rebuilding them.
#include "render/gpu/JCTexture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "render/gl/GlResourceFixture.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCResManager.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCDisplayRes;
using omsa::JCResManager;
using omsa::JCResStateDispatcher;
using omsa::JCTexture;
using omsa_test::TestBitmap;

// The tests upload bitmaps through mergeBitmapDataToTexture on a live GL context, then read texels
// back to see where each pixel landed. The textures are locals of each test and register with a
// manager that they must not outlive: the fixture's own or, in the eviction test, a local one with
// a small limit. The tests compare the manager's used size with the storage behind the textures,
// not with the images. A GL texture can vanish through a resize, eviction or explicit free; the
// later tests follow it until enable() runs the restore function and uploads again.
class JCTextureGl : public omsa_test::GlResourceTest {
protected:
    JCResManager m_kManager{0};
};

TEST_F(JCTextureGl, StorageIsAPowerOfTwoUnlessTheContextLiftsIt) {
    // Storage sizes are known before any upload: 100 rounds up to 128 and 60 to 64.
    JCTexture pot(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    EXPECT_EQ(pot.getTextureWidth(), 128.f);
    EXPECT_EQ(pot.getTextureHeight(), 64.f);
    // The capability has to be set before the next constructor runs, since the storage size is
    // already fixed when construction ends.
    omsa::JCRenderer::s_nGLCaps = JCTexture::kGLCapsNPOT;
    JCTexture exact(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    EXPECT_EQ(exact.getTextureWidth(), 100.f);
    EXPECT_EQ(exact.getTextureHeight(), 60.f);
    // getWidth gives the size asked for and getTextureWidth the storage size; they agree here only
    // because nothing was rounded.
    EXPECT_EQ(exact.getWidth(), 100);
    EXPECT_EQ(exact.getHeight(), 60);
}

TEST_F(JCTextureGl, TexturesAreKnownToTheirManagerByTheirIdInHex) {
    // Declared outside the block so that the name outlives both textures and can be looked up
    // after their destruction.
    std::string name;
    {
        JCTexture a(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 8, 8, GL_RGBA, nullptr);
        JCTexture b(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 8, 8, GL_RGBA, nullptr);
        // Ids are handed out in sequence, so this holds only while no other texture is made
        // between the two.
        EXPECT_EQ(b.getTextureID(), a.getTextureID() + 1);
        char hex[16];
        // Lower-case hex without prefix or padding: an id of 26 would be looked up as "1a".
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(b.getTextureID()));
        name = hex;
        EXPECT_EQ(b.getResName(), name);
        EXPECT_EQ(m_kManager.getRes(name), &b);
        EXPECT_EQ(m_kManager.getRes(a.getResName()), &a);
    }
    // The destructor has to take the texture out of the manager, or the name would still lead to a
    // dead object.
    EXPECT_EQ(m_kManager.getRes(name), nullptr);
}

TEST_F(JCTextureGl, ABorderRepeatsTheLastColumnAndRow) {
    TestBitmap image(100, 60);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    // With only right and bottom borders the image stays at (0, 0) and its copies fall in column
    // 100 and row 60, which the rounded 128 x 64 storage has room for.
    ASSERT_TRUE(t.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_RIGHT | omsa::BOARDER_TYPE_BOTTOM, 0, 0));
    watch(t.getGpuTexture());
    // The manager is charged for the whole storage, 32768 bytes, and not for the 100 x 60 image.
    EXPECT_EQ(m_kManager.getUsedSize(), 128u * 64 * 4);
    // Two columns, 99 and 100, are read together: even entries are the image's own last column,
    // odd ones its copy.
    const auto column = readTexture(t.getGpuTexture(), 99, 0, 2, 60);
    for (int y = 0; y < 60; ++y) {
        EXPECT_EQ(column[y * 2], image.at(99, y)) << y;
        EXPECT_EQ(column[y * 2 + 1], image.at(99, y)) << y;
    }
    // Rows 59 and 60 follow each other in the result, so the copy starts at entry 100.
    const auto rows = readTexture(t.getGpuTexture(), 0, 59, 100, 2);
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(rows[x], image.at(x, 59)) << x;
        EXPECT_EQ(rows[100 + x], image.at(x, 59)) << x;
    }
    EXPECT_EQ(texel(t.getGpuTexture(), 0, 0), image.at(0, 0));
}

TEST_F(JCTextureGl, EdgeCopiesThatWouldLieOutsideAreSkipped) {
    TestBitmap image(100, 60);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    // Left and top at (-1, -1): the image itself starts at (0, 0).
    ASSERT_TRUE(t.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_LEFT | omsa::BOARDER_TYPE_TOP, -1, -1));
    watch(t.getGpuTexture());
    // A left and a top border push the image one texel in, so position -1 puts it at 0 and the
    // copies at column -1 and row -1.
    EXPECT_EQ(texel(t.getGpuTexture(), 0, 0), image.at(0, 0));
    EXPECT_EQ(texel(t.getGpuTexture(), 99, 59), image.at(99, 59));
    // A sub-image upload at a negative offset raises GL_INVALID_VALUE, so a clean error state
    // shows that the outside copies were never sent.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

}

// All four sides inside the texture: the copies surround the image and the corners
// repeat its corner pixels. Small images go up in one piece, large ones part by part;
// both give the same frame.
TEST_F(JCTextureGl, AllFourCopiesFrameTheImage) {
    // Sides below, across and above the one-piece frame's block copies, and too large
    // for the one piece.
    for (int side : {10, 37, 600}) {
        // Height differs from width so that a mix-up of the two cannot pass.
        TestBitmap image(side, side - 2);
        JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 1024, 1024, GL_RGBA, nullptr);
        TestBitmap filler(1, 1);
        // This first upload creates the GL texture, so the framed one below goes into storage that
        // already exists.
        ASSERT_TRUE(t.mergeBitmapDataToTexture(filler.get(), omsa::BOARDER_TYPE_NO, 0, 0));
        watch(t.getGpuTexture());
        ASSERT_TRUE(t.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_ALL, 20, 30));
        const int w = image.width, h = image.height;
        // The block takes in the frame: for side 10 it is 12 x 10 texels from (20, 30), with the
        // image itself starting at (21, 31).
        const auto block = readTexture(t.getGpuTexture(), 20, 30, w + 2, h + 2);
        // Takes frame coordinates: image pixel (x, y) is found at (x + 1, y + 1), and 0, w + 1 and
        // h + 1 are the copies.
        auto at = [&](int x, int y) { return block[static_cast<size_t>(y) * (w + 2) + x]; };
        for (int y = 0; y < h; ++y) {
            // ASSERT rather than EXPECT stops at the first wrong texel; at side 600 a shifted
            // image would otherwise print hundreds of thousands of failures.
            ASSERT_EQ(at(0, y + 1), image.at(0, y)) << side << " left copy " << y;
            ASSERT_EQ(at(1, y + 1), image.at(0, y)) << side << " " << y;
            ASSERT_EQ(at(w, y + 1), image.at(w - 1, y)) << side << " " << y;
            ASSERT_EQ(at(w + 1, y + 1), image.at(w - 1, y)) << side << " right copy " << y;
        }
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(at(x + 1, 0), image.at(x, 0)) << side << " top copy " << x;
            ASSERT_EQ(at(x + 1, h + 1), image.at(x, h - 1)) << side << " bottom copy " << x;
        }
        // The loops above cover only 1 to w and 1 to h, so the four corner texels need checks of
        // their own.
        EXPECT_EQ(at(0, 0), image.at(0, 0)) << side;
        EXPECT_EQ(at(w + 1, 0), image.at(w - 1, 0)) << side;
        EXPECT_EQ(at(0, h + 1), image.at(0, h - 1)) << side;
        EXPECT_EQ(at(w + 1, h + 1), image.at(w - 1, h - 1)) << side;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(at(x + 1, y + 1), image.at(x, y)) << side << " at " << x << "," << y;
    }
}

TEST_F(JCTextureGl, ABitmapOfTheStorageSizeGoesUpWholeOnTheFirstUpload) {
    TestBitmap image(128, 64);
    // Both sides are already powers of two, so the storage is exactly as large as the bitmap.
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 128, 64, GL_RGBA, nullptr);
    // Position and border do not apply to the first, whole upload.
    ASSERT_TRUE(t.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_ALL, 5, 5));
    watch(t.getGpuTexture());
    // Were position and border applied, this pixel would be at (6, 6): 5 for the position and 1
    // for the left and top copies.
    EXPECT_EQ(texel(t.getGpuTexture(), 0, 0), image.at(0, 0));
    EXPECT_EQ(texel(t.getGpuTexture(), 127, 63), image.at(127, 63));
    EXPECT_EQ(m_kManager.getUsedSize(), 128u * 64 * 4);
}

TEST_F(JCTextureGl, APlainUploadIsCutToTheStorage) {
    TestBitmap image(100, 60);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    // 40 + 100 passes the 128 columns and 10 + 60 the 64 rows, so the last 12 columns and 6 rows
    // of the image are dropped rather than the upload refused.
    ASSERT_TRUE(t.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_NO, 40, 10));
    watch(t.getGpuTexture());
    EXPECT_EQ(texel(t.getGpuTexture(), 40, 10), image.at(0, 0));
    // The last texel shows image pixel (127 - 40, 63 - 10) = (87, 53).
    EXPECT_EQ(texel(t.getGpuTexture(), 127, 63), image.at(87, 53));
    EXPECT_EQ(texel(t.getGpuTexture(), 127, 10), image.at(87, 0));
}

TEST_F(JCTextureGl, PixelsGoUpPremultipliedOnce) {
    TestBitmap pixel(1, 1);
    // Red is the lowest byte and alpha the highest.
    pixel.set(0, 0, 200u | 100u << 8 | 50u << 16 | 128u << 24);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 1, 1, GL_RGBA, nullptr);
    ASSERT_TRUE(t.mergeBitmapDataToTexture(pixel.get(), omsa::BOARDER_TYPE_NO, 0, 0));
    watch(t.getGpuTexture());
    // Alpha 128 is about half of 255, so 200, 100 and 50 become 100, 50 and 25, while alpha itself
    // stays.
    const uint32_t premultiplied = 100u | 50u << 8 | 25u << 16 | 128u << 24;
    EXPECT_EQ(texel(t.getGpuTexture(), 0, 0), premultiplied);
    // The mark sits on the bitmap, not on the texture, so it follows the pixels into later
    // uploads. A second multiplication would bring the colours down to about 50, 25 and 12.
    EXPECT_TRUE(pixel.bitmap.m_bPremultiplyAlpha);
    // The same bitmap again: its pixels are not multiplied a second time.
    ASSERT_TRUE(t.mergeBitmapDataToTexture(pixel.get(), omsa::BOARDER_TYPE_NO, 0, 0));
    EXPECT_EQ(texel(t.getGpuTexture(), 0, 0), premultiplied);
}

TEST_F(JCTextureGl, BadUploads) {
    omsa_test::LogCapture capture;
    TestBitmap image(4, 4);
    JCTexture empty(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 0, 0, GL_RGBA, nullptr);
    try {
        empty.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_NO, 0, 0);
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "no exception";
    } catch (int code) {
        EXPECT_EQ(code, -221);
    }
    EXPECT_TRUE(capture.contains("JCTexture::internalMergeTexture texture size error:0,0"));
    // The same empty texture returns false for a null bitmap instead of throwing, so the bitmap is
    // checked before the size.
    EXPECT_FALSE(empty.mergeBitmapDataToTexture(nullptr, omsa::BOARDER_TYPE_NO, 0, 0));

    // Released pixels are not read from a null pointer.
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 4, 4, GL_RGBA, nullptr);
    // The copy shares the pixel pointer with the image; clearing it in the copy alone leaves the
    // image usable.
    omsa::BitmapData released = image.bitmap;
    released.m_pImageData = nullptr;
    EXPECT_FALSE(t.mergeBitmapDataToTexture(&released, omsa::BOARDER_TYPE_ALL, 0, 0));

    // Over 2048 pixels wide: the body and the top and bottom copies go up, the side
    // columns cannot.
    TestBitmap wide(2049, 1);
    // 2051 x 3 is the 2049 x 1 image plus one texel on each side, so lack of room cannot be the
    // reason for the failure.
    JCTexture big(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 2051, 3, GL_RGBA, nullptr);
    // False here does not mean that nothing was uploaded: the texels below show the parts that did
    // go up.
    EXPECT_FALSE(big.mergeBitmapDataToTexture(wide.get(), omsa::BOARDER_TYPE_ALL, 0, 0));
    watch(big.getGpuTexture());
    EXPECT_TRUE(capture.contains("错误：图片大小超过2048，无法处理！！！"));
    EXPECT_EQ(texel(big.getGpuTexture(), 1, 1), wide.at(0, 0));
    EXPECT_EQ(texel(big.getGpuTexture(), 1, 0), wide.at(0, 0));
    // The image's last pixel in the bottom copy: column 2048 + 1, row 0 + 2.
    EXPECT_EQ(texel(big.getGpuTexture(), 2049, 2), wide.at(2048, 0));
}

TEST_F(JCTextureGl, CompressedDataGoesUpOnceWithTheTexture) {
    // One 4 x 4 block of ETC2 RGB8.
    uint8_t block[8] = {0x12, 0x34, 0x56, 0x00, 0xff, 0xff, 0x00, 0x00};
    omsa::BitmapData etc2;
    etc2.m_nWidth = etc2.m_nHeight = 4;
    etc2.m_fTextureWidth = etc2.m_fTextureHeight = 4;
    etc2.m_bCompressed = true;
    etc2.m_nGLFormat = 0x9274;  // GL_COMPRESSED_RGB8_ETC2
    etc2.m_nCompressedSize = sizeof block;
    etc2.m_pImageData = reinterpret_cast<char*>(block);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 4, 4, 0x9274, nullptr);
    ASSERT_TRUE(t.mergeBitmapDataToTexture(&etc2, omsa::BOARDER_TYPE_NO, 0, 0));
    watch(t.getGpuTexture());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The charge is three bytes a pixel, 48 in all, not the 8 bytes of compressed data.
    EXPECT_EQ(m_kManager.getUsedSize(), 4u * 4 * 3);
    // Once the texture holds its compressed data a further upload is refused.
    EXPECT_FALSE(t.mergeBitmapDataToTexture(&etc2, omsa::BOARDER_TYPE_NO, 0, 0));
    EXPECT_EQ(block[0], 0x12);  // compressed bytes are never premultiplied
}

TEST_F(JCTextureGl, EnableRunsTheRestoreFunctionUntilItSucceeds) {
    TestBitmap image(30, 20);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 30, 20, GL_RGBA, nullptr);
    int calls = 0;
    bool succeed = false;
    t.m_fnRestore = [&](JCDisplayRes* res) {
        ++calls;
        EXPECT_EQ(res, static_cast<JCDisplayRes*>(&t));
        return succeed &&
               res->mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_RIGHT | omsa::BOARDER_TYPE_BOTTOM, 0, 0);
    };
    // enable() answers 0 when the restore failed, 2 when it has just restored the texture and 1
    // when the texture was already there.
    EXPECT_EQ(t.enable(), 0);
    EXPECT_TRUE(t.m_bNeedRestore);
    EXPECT_EQ(t.getState(), JCResStateDispatcher::STATE_READY);  // ready whatever the restore said
    EXPECT_EQ(m_kManager.getListCount(), 1);                      // touched into the list
    succeed = true;
    EXPECT_EQ(t.enable(), 2);
    watch(t.getGpuTexture());
    EXPECT_EQ(t.enable(), 1);
    // Three calls of enable() but two restores: the last found the texture in place.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(texel(t.getGpuTexture(), 0, 0), image.at(0, 0));

    // The same size keeps the GL texture; another size drops it.
    const GLuint before = t.getGpuTexture();
    t.setSize(30, 20);
    EXPECT_EQ(t.getGpuTexture(), before);
    EXPECT_EQ(t.enable(), 1);
    // Storage grows from 32 to 64 columns, so the old GL texture cannot be kept and the next
    // enable() has to restore.
    t.setSize(40, 20);
    EXPECT_EQ(t.getGpuTexture(), 0u);
    EXPECT_FALSE(glIsTexture(before));
    EXPECT_EQ(t.getTextureWidth(), 64.f);
    EXPECT_EQ(t.enable(), 2);
    watch(t.getGpuTexture());
}

TEST_F(JCTextureGl, TheManagerDropsTheLeastRecentlyUsedTextureAndItComesBackOnUse) {
    // Room for one and a half 128 x 64 textures.
    JCResManager manager(128 * 64 * 4 * 3 / 2);
    TestBitmap image(100, 60);
    auto restoreWith = [&](JCTexture& t) {
        // The function uploads to the resource it is handed, so it captures only the image, which
        // is declared before the textures and outlives them.
        t.m_fnRestore = [&image](JCDisplayRes* res) {
            return res->mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_RIGHT | omsa::BOARDER_TYPE_BOTTOM, 0, 0);
        };
    };
    JCTexture first(&manager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    JCTexture second(&manager, omsa::TEXTURE_TYPE_IMAGE, 100, 60, GL_RGBA, nullptr);
    restoreWith(first);
    restoreWith(second);
    EXPECT_EQ(first.enable(), 2);
    const GLuint firstName = watch(first.getGpuTexture());
    EXPECT_EQ(second.enable(), 2);
    watch(second.getGpuTexture());

    // Enabling the second texture went over the limit, and the first, used longer ago, had to go.
    EXPECT_EQ(first.getGpuTexture(), 0u);
    EXPECT_FALSE(glIsTexture(firstName));
    EXPECT_TRUE(first.m_bNeedRestore);
    EXPECT_EQ(first.getState(), JCResStateDispatcher::STATE_FREED);
    EXPECT_EQ(manager.getUsedSize(), 128u * 64 * 4);

    // Bringing the first back pushes out the second in turn, so the used size stays at one
    // texture.
    EXPECT_EQ(first.enable(), 2);
    watch(first.getGpuTexture());
    EXPECT_EQ(second.getGpuTexture(), 0u);
    // Column 100 is the border copy, so the restore brought back the frame as well as the image.
    EXPECT_EQ(texel(first.getGpuTexture(), 100, 0), image.at(99, 0));
    EXPECT_EQ(manager.getUsedSize(), 128u * 64 * 4);

    // The renderer's loss of GL resources: every texture is dropped and rebuilt on use.
    manager.freeAll();
    EXPECT_EQ(first.getGpuTexture(), 0u);
    EXPECT_EQ(manager.getUsedSize(), 0u);
    EXPECT_EQ(first.enable(), 2);
    watch(first.getGpuTexture());
    EXPECT_EQ(manager.getUsedSize(), 128u * 64 * 4);
}

TEST_F(JCTextureGl, DeletingOffTheCreatingThreadIsReportedAndStillDone) {
    TestBitmap image(8, 8);
    JCTexture t(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 8, 8, GL_RGBA, nullptr);
    ASSERT_TRUE(t.mergeBitmapDataToTexture(image.get(), omsa::BOARDER_TYPE_NO, 0, 0));
    // The name is kept because the texture forgets it when freed.
    const GLuint name = watch(t.getGpuTexture());
    // A default-constructed id stands for no thread, so it cannot equal that of the running one.
    t.m_kCreateThread = std::thread::id();  // as if another thread had made it
    omsa_test::LogCapture capture;
    t.freeGLResource();
    EXPECT_EQ(capture.count("JCTexture::freeGLResource thread error"), 1u);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(t.m_bNeedRestore);
}

}  // namespace OMSA_UNITY_ID
