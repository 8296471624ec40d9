// Images on a real GL context, their files in a file cache under a temporary root: which
// display resource an image becomes, what its upload writes, and how it comes back from
// the cache (or its raw-pixel file) after its GPU copy or its pixels were dropped.
#include "render/images/JCImage.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "render/gl/GlResourceFixture.h"
#include "common/JCFileResManager.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "render/codecs/ImageDecode.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCImageManager.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCTexture.h"
#include "render/codecs/PngCodec.h"
#include "support/LogCapture.h"
#include "support/PvrWriter.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::BitmapData;
using omsa::JCAtlasManager;
using omsa::JCDisplayRes;
using omsa::JCImage;
using omsa::JCImageManager;
using omsa::JCResManager;
using omsa::JCTexture;
using omsa_test::TestBitmap;

// Prefix of the image URLs in these tests. The cache is switched to the same address in SetUp, so
// files are stored and looked up under one application.
constexpr const char* kAppUrl = "http://game.test/";

// The PNG file of a TestBitmap's pattern.
std::string patternPng(int width, int height) {
    TestBitmap image(width, height);
    const std::vector<char> png =
        omsa::convertBitmapToPng(reinterpret_cast<const char*>(image.pixels.data()), width, height, 8);
    // Built from a range and not from a C string, since PNG data contains zero bytes that would
    // cut it short.
    return std::string(png.begin(), png.end());
}

// Wires up the pieces an image needs: a file cache, the texture manager, the atlas pages and the
// image registry. A test usually puts a file in the cache, makes an image from the same bytes and
// calls enable() as a draw would, then looks at the texels on the GPU. Time comes from m_nNow, so
// a test moves the clock by changing that field.
class JCImageGl : public omsa_test::GlResourceTest {
protected:
    void SetUp() override {
        GlResourceTest::SetUp();
        m_pCache->setCachePath((m_kTmp / "cache").c_str());
        m_pCache->switchToApp(kAppUrl);
        // The file manager is given the cache here because it was constructed without one; images
        // read their files back through it.
        m_kFiles.setFileCache(m_pCache);
        m_pResManager = std::make_unique<JCResManager>(0);
        m_pAtlases = std::make_unique<JCAtlasManager>(1024, 1024, 16.f, 1);
        // The clock captures this and reads m_nNow at each call, so a later change to the field is
        // seen at once by the registry.
        m_pImages = std::make_unique<JCImageManager>([this] { return m_nNow; });
    }

    void TearDown() override {
        // Images before the managers they name, GL objects before the context.
        m_pImages.reset();
        // The pages' GL names have to be collected while the pages still exist. The check for null
        // covers a SetUp that stopped before the atlas manager was made.
        if (m_pAtlases) {
            for (int i = 0; i < m_pAtlases->getPageCount(); ++i) watch(m_pAtlases->getPage(i)->getTexture()->getGpuTexture());
        }
        m_pAtlases.reset();
        m_pResManager.reset();
        m_kFiles.setFileCache(nullptr);
        // These limits are static and shared by all images, so a test that changes one would
        // otherwise alter the tests that run after it.
        JCImage::s_nPushAtlasLimitSize = m_nSavedLimit;
        JCImage::s_nMisoperationWarningTime = m_nSavedWarningTime;
        GlResourceTest::TearDown();
    }

    static std::string urlOf(const std::string& name) { return std::string(kAppUrl) + name; }

    // The bytes as a finished download leaves them in the cache.
    void cacheFile(const std::string& url, const std::string& bytes) {
        const uint32_t id = m_pCache->getFileID(url.c_str());
        // An empty result means the file was not stored. A fatal assertion in a helper ends just
        // the helper: the test is marked as failed but runs on.
        ASSERT_FALSE(
            m_pCache->getCachedFileSys().updateAFile(id, bytes.data(), static_cast<int>(bytes.size()), 0, false, 0, true)
                .empty());
    }

    // An image of a cached file as the script image hands it over: decoded from the same
    // bytes, its URL set, registered under the next id.
    JCImage* addImage(const std::string& url, const std::string& bytes, bool mergeInAtlas = true) {
        // The file is stored before the image exists, so that whenever the pixels are dropped a
        // restore by URL finds the same bytes they were decoded from.
        cacheFile(url, bytes);
        BitmapData bitmap;
        EXPECT_TRUE(omsa::loadImageMemSync(bytes.data(), static_cast<int>(bytes.size()), bitmap));
        return adopt(bitmap, url, false, mergeInAtlas);
    }

    // Also called directly by tests that need a bitmap without pixels or a raw-pixel file. For raw
    // images the url is a path on disk.
    JCImage* adopt(const BitmapData& bitmap, const std::string& url, bool raw, bool mergeInAtlas = true) {
        auto image = std::make_unique<JCImage>();
        image->setManager(m_pAtlases.get(), m_pResManager.get(), &m_kFiles, m_pImages.get());
        image->setBitmapData(bitmap);
        image->setUrl(url);
        image->setRawPixels(raw);
        image->m_bMergeInAtlas = mergeInAtlas;
        // The registry receives a plain pointer. After release() the image belongs to it and goes
        // with deleteImage() or with the registry itself, so tests must not delete the pointer
        // they get back.
        EXPECT_TRUE(m_pImages->setImage(m_pImages->getImageID(), image.get()));
        return image.release();
    }

    // The texture of an image that is not in an atlas.
    static JCTexture* textureOf(JCImage* image) {
        // Null for an image in an atlas too, so a test that expects a texture here also checks
        // that the image stayed out of the pages.
        JCDisplayRes* res = image->getDisplayRes();
        return res != nullptr && !res->isInAtlas() ? res->getTexture() : nullptr;
    }

    // Whether the image's pixels, where its display resource says they are, show the
    // pattern of a width x height image.
    ::testing::AssertionResult showsPattern(JCImage* image, int width, int height) {
        // Works for atlas entries and separate textures alike, since the place to read comes from
        // the resource's own rectangle. The size is compared first, because a wrong region would
        // make the texel comparison meaningless.
        JCDisplayRes* res = image->getDisplayRes();
        if (res == nullptr || res->getTexture() == nullptr) return ::testing::AssertionFailure() << "no texture";
        const GLuint name = watch(res->getTexture()->getGpuTexture());
        const int x0 = static_cast<int>(res->m_kRect.x), y0 = static_cast<int>(res->m_kRect.y);
        if (res->m_kRect.width != static_cast<float>(width) || res->m_kRect.height != static_cast<float>(height)) {
            return ::testing::AssertionFailure() << "region " << res->m_kRect.width << "x" << res->m_kRect.height;
        }
        // Only the image's own region is read, so texel (x, y) is at y * width + x, whatever the
        // size of the texture around it.
        const std::vector<uint32_t> got = readTexture(name, x0, y0, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (got[static_cast<size_t>(y) * width + x] != TestBitmap::patternAt(x, y)) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The size and URL that getHeldPixels fills in are not needed here; its result alone says
    // whether the image still has its pixels in main memory.
    static bool holdsPixels(JCImage* image) {
        int size = 0;
        std::string url;
        return image->getHeldPixels(size, url);
    }

    omsa_test::TempDir m_kTmp;
    std::shared_ptr<omsa::JCServerFileCache> m_pCache = std::make_shared<omsa::JCServerFileCache>();
    omsa::JCFileResManager m_kFiles{nullptr};
    std::unique_ptr<JCResManager> m_pResManager;
    std::unique_ptr<JCAtlasManager> m_pAtlases;
    std::unique_ptr<JCImageManager> m_pImages;
    int64_t m_nNow = 1000;
    // Read when the fixture is constructed, before the test body can change the static values, and
    // written back in TearDown.
    int m_nSavedLimit = JCImage::s_nPushAtlasLimitSize.load();
    int m_nSavedWarningTime = JCImage::s_nMisoperationWarningTime.load();
};

TEST_F(JCImageGl, ASmallImageGoesIntoAnAtlasPageAndLeavesThePendingMap) {
    JCImage* image = addImage(urlOf("small.png"), patternPng(300, 200));
    EXPECT_EQ(m_pImages->getPendingCount(), 1);
    // enable() returns 2 when it had to upload the image and 1 when the image was already in
    // place. Most tests here use that difference to see whether a restore took place.
    ASSERT_EQ(image->enable(), 2);
    EXPECT_EQ(image->enable(), 1);
    ASSERT_TRUE(image->getDisplayRes()->isInAtlas());
    EXPECT_EQ(image->getDisplayRes()->getTexture(), m_pAtlases->getPage(0)->getTexture());
    EXPECT_TRUE(showsPattern(image, 300, 200));
    // The GPU copy is now the only one.
    EXPECT_FALSE(holdsPixels(image));
    EXPECT_EQ(m_pImages->getPendingCount(), 0);
    // The size is still known after the pixels have gone, so layout does not have to load the
    // image again.
    EXPECT_EQ(image->getWidth(), 300);
    EXPECT_EQ(image->getHeight(), 200);
}

TEST_F(JCImageGl, AnImageKeptOutOfTheAtlasGetsATextureOfItsOwn) {
    // Without the NPOT capability each side is rounded up to a power of two: 300x200 takes 512x256
    // and 600x200 takes 1024x256, while 512 stays as it is and 20 becomes 32. With it the texture
    // has the image's exact size.
    struct Case {
        int width, height;
        int caps;
        bool merge;
        float textureWidth, textureHeight;
    } cases[] = {
        {300, 200, 0, false, 512, 256},
        {300, 200, JCTexture::kGLCapsNPOT, false, 300, 200},
        // Too large for an atlas whatever the flag says.
        {600, 200, 0, true, 1024, 256},
        {512, 20, 0, true, 512, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " caps " + std::to_string(c.caps));
        omsa::JCRenderer::s_nGLCaps = c.caps;
        JCImage* image = addImage(urlOf("big.png"), patternPng(c.width, c.height), c.merge);
        ASSERT_EQ(image->enable(), 2);
        JCTexture* texture = textureOf(image);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture->getTextureHeight(), c.textureHeight);
        // A separate texture is registered with the resource manager, which may free it; the
        // eviction tests below rely on this. An atlas page's texture has no such manager.
        EXPECT_EQ(texture->getResManager(), m_pResManager.get());
        EXPECT_TRUE(showsPattern(image, c.width, c.height));
        // Each round uses the same URL with another picture, so the image is removed before the
        // next one is made.
        m_pImages->deleteImage(image->getImageID());
    }
}

// When a texture is drawn with linear filtering, samples at the picture's border mix in the
// neighbouring texels. Copies of the edge there keep unrelated texels out of the result.
TEST_F(JCImageGl, TexelsRightOfAndBelowAnImageRepeatItsLastColumnAndRow) {
    JCImage* image = addImage(urlOf("wide.png"), patternPng(600, 200));
    ASSERT_EQ(image->enable(), 2);
    JCTexture* texture = textureOf(image);
    ASSERT_NE(texture, nullptr);
    const GLuint name = watch(texture->getGpuTexture());
    // Two columns are read, 599 and 600: the last of the picture and the first beyond it. In the
    // result they alternate, so row y has them at 2y and 2y + 1.
    const std::vector<uint32_t> columns = readTexture(name, 599, 0, 2, 200);
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(columns[static_cast<size_t>(y) * 2], TestBitmap::patternAt(599, y)) << y;
        ASSERT_EQ(columns[static_cast<size_t>(y) * 2 + 1], TestBitmap::patternAt(599, y)) << y;
    }
    // The same for rows 199 and 200. The second row read starts at index 600.
    const std::vector<uint32_t> rows = readTexture(name, 0, 199, 600, 2);
    for (int x = 0; x < 600; ++x) {
        ASSERT_EQ(rows[static_cast<size_t>(x)], TestBitmap::patternAt(x, 199)) << x;
        ASSERT_EQ(rows[600 + static_cast<size_t>(x)], TestBitmap::patternAt(x, 199)) << x;
    }
}

TEST_F(JCImageGl, AnImageThatDoesNotFitAPageBecomesATextureWhateverTheLimit) {
    // Raised far above both widths, so that the size limit lets both images try the atlas and the
    // page itself has to decide.
    JCImage::s_nPushAtlasLimitSize = 4096;
    // Replaced before any image is made, because images are handed a plain pointer to the atlas
    // manager in adopt().
    m_pAtlases = std::make_unique<JCAtlasManager>(256, 256, 16.f, 1);
    // 254 + 2 pixels take the 16 cells of a page's row; 255 + 2 would need 17.
    JCImage* fits = addImage(urlOf("fits.png"), patternPng(254, 10));
    JCImage* tooWide = addImage(urlOf("wide.png"), patternPng(255, 10));
    ASSERT_EQ(fits->enable(), 2);
    ASSERT_EQ(tooWide->enable(), 2);
    EXPECT_TRUE(fits->getDisplayRes()->isInAtlas());
    EXPECT_NE(textureOf(tooWide), nullptr);
    // The image that was refused did not cause a second page to be added.
    EXPECT_EQ(m_pAtlases->getPageCount(), 1);
    EXPECT_TRUE(showsPattern(tooWide, 255, 10));
}

TEST_F(JCImageGl, ACompressedImageBecomesATextureOfItsFilesTextureSize) {
    omsa_test::PvrHeader header;
    header.format = 22;  // ETC2 RGB
    header.width = header.height = 8;
    // An 8x8 ETC2 RGB texture is four blocks of 4x4 texels at 8 bytes each, hence 32 bytes. The
    // picture covers just a part of it: 6x5 at (1, 2).
    const omsa_test::PvrBytes file =
        omsa_test::pvrFile(header, {omsa_test::pvrImageRect(1, 2, 6, 5)}, omsa_test::PvrBytes(4 * 8, 0x5A));
    JCImage* image = addImage(urlOf("packed.pvr"), std::string(file.begin(), file.end()));
    ASSERT_EQ(image->enable(), 2);
    // The image is small and allowed into the atlas, yet it must get its own texture: compressed
    // blocks are uploaded as they are, not merged into a page of plain pixels.
    JCTexture* texture = textureOf(image);
    ASSERT_NE(texture, nullptr);
    watch(texture->getGpuTexture());
    EXPECT_NE(texture->getGpuTexture(), 0u);
    EXPECT_EQ(texture->getTextureWidth(), 8.f);
    EXPECT_EQ(texture->getTextureHeight(), 8.f);
    const omsa::Rectangle& region = image->getDisplayRes()->m_kRect;
    EXPECT_EQ(region.x, 1.f);
    EXPECT_EQ(region.y, 2.f);
    EXPECT_EQ(region.width, 6.f);
    EXPECT_EQ(region.height, 5.f);
    // Tells whether GL accepted the upload. The texels are not compared, as the block data is mere
    // filler.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The ways an image loses its GPU copy while the game runs; each time the next draw
// reads the file from the cache again.
struct Eviction {
    const char* name;
    bool inAtlas;
    // A plain function pointer, so the lambdas below can capture nothing and work through the two
    // managers passed to them.
    void (*evict)(JCResManager&, JCAtlasManager&);
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const Eviction& eviction, std::ostream* out) { *out << eviction.name; }

class JCImageEvictionGl : public JCImageGl, public ::testing::WithParamInterface<Eviction> {};

TEST_P(JCImageEvictionGl, TheNextDrawRestoresTheSamePixelsFromTheFileCache) {
    JCImage* image = addImage(urlOf("hero.png"), patternPng(120, 90), GetParam().inAtlas);
    ASSERT_EQ(image->enable(), 2);
    ASSERT_EQ(image->getDisplayRes()->isInAtlas(), GetParam().inAtlas);
    // Makes sure the case tests what it should: with the pixels still in memory, the image could
    // come back without reading the file.
    ASSERT_FALSE(holdsPixels(image));

    GetParam().evict(*m_pResManager, *m_pAtlases);
    // Opened after the eviction, so just the restore is recorded. A restore that works must log
    // nothing under the image's own prefix.
    omsa_test::LogCapture log;
    ASSERT_EQ(image->enable(), 2);
    EXPECT_EQ(image->enable(), 1);
    EXPECT_TRUE(showsPattern(image, 120, 90));
    EXPECT_FALSE(holdsPixels(image));
    EXPECT_FALSE(log.contains("JCImage::")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, JCImageEvictionGl,
    ::testing::Values(Eviction{"TextureFreedByItsManager", false, [](JCResManager& r, JCAtlasManager&) { r.freeAll(); }},
                      Eviction{"AtlasPageCollected", true,
                               [](JCResManager&, JCAtlasManager& a) {
                                   // A count of zero makes the collection remove every page, the
                                   // newest included. The count is put back to 1 before the image
                                   // is drawn again.
                                   a.setAtlasNum(0);
                                   a.toGarbageCollection();
                                   a.setAtlasNum(1);
                               }},
                      Eviction{"AtlasPagesLostWithTheContext", true,
                               [](JCResManager&, JCAtlasManager& a) { a.freeGLResource(); }}),
    [](const ::testing::TestParamInfo<Eviction>& info) { return std::string(info.param.name); });

TEST_F(JCImageGl, PixelsNotDrawnWithinTheReleaseTimeAreFreedAndReadAgainWhenDrawn) {
    JCImage* image = addImage(urlOf("late.png"), patternPng(40, 30));
    // The limit is exclusive: at exactly the release time the pixels stay, and one tick later
    // update() frees them and takes the image off the pending map.
    m_nNow += JCImageManager::kDefaultReleaseSpaceTime;
    m_pImages->update();
    EXPECT_TRUE(holdsPixels(image)) << "freed at exactly the release time";
    m_nNow += 1;
    m_pImages->update();
    EXPECT_FALSE(holdsPixels(image));
    EXPECT_EQ(m_pImages->getPendingCount(), 0);
    EXPECT_EQ(image->getWidth(), 40);

    // The image was never uploaded, so this first draw has to decode the cached file again.
    ASSERT_EQ(image->enable(), 2);
    EXPECT_TRUE(showsPattern(image, 40, 30));
}

TEST_F(JCImageGl, ARestoreSoonAfterReleaseTextureIsReportedAndStillRestores) {
    const std::string url = urlOf("flicker.png");
    // Kept out of the atlas, because releaseTexture() has an effect just on a texture of the
    // image's own.
    JCImage* image = addImage(url, patternPng(64, 48), false);
    ASSERT_EQ(image->enable(), 2);
    {
        omsa_test::LogCapture log;
        // The pixels were dropped after the upload, so once the texture is released too nothing is
        // left in memory and the next enable() must read the file.
        image->releaseTexture();
        EXPECT_FALSE(holdsPixels(image));
        ASSERT_EQ(image->enable(), 2);
        EXPECT_TRUE(log.contains("This image has just been released and needs to be restored now. Url=" + url))
            << log.text();
        EXPECT_TRUE(showsPattern(image, 64, 48));
    }
    // With a warning time of zero no restore counts as too soon. The image comes back just as
    // before, but without the message.
    JCImage::s_nMisoperationWarningTime = 0;
    omsa_test::LogCapture log;
    image->releaseTexture();
    ASSERT_EQ(image->enable(), 2);
    EXPECT_FALSE(log.contains("This image has just been released")) << log.text();
}

TEST_F(JCImageGl, ReleaseTextureLeavesAnAtlasCopyWhereItIs) {
    JCImage* image = addImage(urlOf("icon.png"), patternPng(20, 20));
    ASSERT_EQ(image->enable(), 2);
    // A region of a shared page is not given up by this call: enable() returns 1, so nothing was
    // uploaded again, and the picture is still there.
    image->releaseTexture();
    EXPECT_EQ(image->enable(), 1);
    EXPECT_TRUE(showsPattern(image, 20, 20));
}

TEST_F(JCImageGl, SourcesThatCannotBeReadAgainFailTheDrawWithTheirErrorAndAreTriedAgain) {
    const std::string raw = m_kTmp / "appCache/7.KelvradImg";
    // A raw file has no header to describe it, so its length must match the image exactly: 8 x 4
    // pixels of 4 bytes are 128. The cases write 127 and 132 bytes, no file at all, and a cached
    // file that is no picture.
    struct Case {
        const char* name;
        std::string url;
        bool raw;
        std::string file;  // written at the URL's place before the draw; none when empty
        std::string error;
    } cases[] = {
        {"raw file missing", raw, true, "", "JCImage::gpuRestoreRes load file error url="},
        {"raw file short", raw, true, std::string(8 * 4 * 4 - 1, 'x'), "JCImage::gpuRestoreRes image lenght != buffer.lenght"},
        {"raw file long", raw, true, std::string(8 * 4 * 4 + 4, 'x'), "JCImage::gpuRestoreRes image lenght != buffer.lenght"},
        {"cached file no image", urlOf("broken.png"), false, "not a picture", "JCImage::gpuRestoreRes decode image error url="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case wrote, so that a case with an empty file text really
        // finds no file.
        std::filesystem::remove(raw);
        if (!c.file.empty()) {
            if (c.raw) omsa_test::writeFile(raw, c.file);
            else cacheFile(c.url, c.file);
        }
        // The pixels are gone already: the first draw has to read them.
        BitmapData empty;
        // The size is set but no pixel data is, which is the state of an image whose pixels were
        // dropped. The size is needed for the length check on a raw file.
        empty.m_nWidth = 8;
        empty.m_nHeight = 4;
        empty.m_fTextureWidth = 8;
        empty.m_fTextureHeight = 4;
        JCImage* image = adopt(empty, c.url, c.raw, false);
        omsa_test::LogCapture log;
        EXPECT_EQ(image->enable(), 0);
        EXPECT_TRUE(log.contains(c.error)) << log.text();
        // A failed read must not leave partial or mismatched pixels behind in the image.
        EXPECT_FALSE(holdsPixels(image));
        m_pImages->deleteImage(image->getImageID());
    }
}

TEST_F(JCImageGl, ARawPixelImageComesBackFromItsFileOnceTheFileIsRight) {
    const std::string raw = m_kTmp / "appCache/3.KelvradImg";
    TestBitmap pixels(16, 8);
    const std::string bytes(reinterpret_cast<const char*>(pixels.pixels.data()), pixels.pixels.size());
    // Leaving out the first byte gives 511 bytes where 16 x 8 x 4 = 512 are needed, so the first
    // draw fails on the length.
    omsa_test::writeFile(raw, bytes.substr(1));
    BitmapData sized;
    sized.m_nWidth = 16;
    sized.m_nHeight = 8;
    sized.m_fTextureWidth = 16;
    sized.m_fTextureHeight = 8;
    JCImage* image = adopt(sized, raw, true, false);
    EXPECT_EQ(image->enable(), 0);
    // Still marked for restore: the next draw tries again.
    omsa_test::writeFile(raw, bytes);
    // Nothing is reset between the two draws: a failed restore alone leaves the image ready to try
    // again, and the full file is enough for it to succeed.
    ASSERT_EQ(image->enable(), 2);
    EXPECT_TRUE(showsPattern(image, 16, 8));
}

TEST_F(JCImageGl, PixelsReadBackAfterTheUploadAreThePicturesOwnNotPremultiplied) {
    TestBitmap picture(4, 2);
    // A half-transparent pixel shows the difference: its colour bytes are 200, 100 and 50 with
    // alpha 128. Multiplied by alpha they would be about 100, 50 and 25. An opaque pixel would
    // read the same either way.
    picture.set(1, 0, 200 | 100 << 8 | 50 << 16 | 128u << 24);
    const std::vector<char> png =
        omsa::convertBitmapToPng(reinterpret_cast<const char*>(picture.pixels.data()), 4, 2, 8);
    JCImage* image = addImage(urlOf("glass.png"), std::string(png.begin(), png.end()));
    ASSERT_EQ(image->enable(), 2);

    std::vector<uint8_t> seen;
    ASSERT_TRUE(image->readBitmapData([&](const BitmapData& b) {
        // The bytes are copied inside the callback, so the comparison below does not depend on how
        // long the bitmap passed in stays valid. The length is 4 x 2 x 4 = 32.
        seen.assign(b.m_pImageData, b.m_pImageData + static_cast<size_t>(b.m_nWidth) * b.m_nHeight * 4);
    }));
    EXPECT_EQ(seen, picture.pixels);
}

}  // namespace OMSA_UNITY_ID
