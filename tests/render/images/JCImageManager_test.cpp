// Image ids, the registration of images and the release of pixels that wait too long for
// their first draw; and an image shared by the script thread and the render thread.
// Without a GL context: GL calls do nothing here, the pixels are still premultiplied and
// read as an upload does.
#include "render/images/JCImageManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/JCFileResManager.h"
#include "render/codecs/BitmapData.h"
#include "render/images/JCImage.h"
#include "render/gpu/JCResManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::BitmapData;
using omsa::JCImage;
using omsa::JCImageManager;

// A width x height image of one colour, or of that size without pixels.
std::unique_ptr<JCImage> imageOf(int width, int height, const std::string& url, bool withPixels = true) {
    auto image = std::make_unique<JCImage>();
    BitmapData bitmap;
    if (withPixels) bitmap = BitmapData(width, height, false, 0x11223344);
    bitmap.m_nWidth = width;
    bitmap.m_nHeight = height;
    bitmap.m_fTextureWidth = static_cast<float>(width);
    bitmap.m_fTextureHeight = static_cast<float>(height);
    image->setBitmapData(bitmap);
    image->setUrl(url);
    return image;
}

bool holdsPixels(JCImage* image) {
    int size = 0;
    std::string url;
    return image->getHeldPixels(size, url);
}

TEST(JCImageManager, IdsAreTheLowestFreeOneFirstAndStartAgainForANewScriptRun) {
    JCImageManager images;
    EXPECT_EQ(images.getImageID(), 0);
    EXPECT_EQ(images.getImageID(), 1);
    EXPECT_EQ(images.getImageID(), 2);
    EXPECT_EQ(images.deleteImage(1), 1);  // no image under it, but the id is freed
    EXPECT_EQ(images.getImageID(), 1);
    EXPECT_EQ(images.getImageID(), 3);
    images.removeImageID(0);
    images.removeImageID(2);
    images.removeImageID(-1);
    images.removeImageID(99);
    EXPECT_EQ(images.getImageID(), 0);
    EXPECT_EQ(images.getImageID(), 2);
    EXPECT_EQ(images.getImageID(), 4);
    images.resetJSThread();
    EXPECT_EQ(images.getImageID(), 0);
    EXPECT_EQ(images.getImageID(), 1);
}

TEST(JCImageManager, SetImageGrowsTheListWithEmptySlotsAndRefusesATakenOrNegativeSlot) {
    JCImageManager images([] { return int64_t{500}; });
    JCImage* a = imageOf(1, 1, "a").release();
    JCImage* b = imageOf(1, 1, "b").release();
    JCImage* c = imageOf(1, 1, "c").release();
    ASSERT_TRUE(images.setImage(0, a));
    ASSERT_TRUE(images.setImage(1, b));
    ASSERT_TRUE(images.setImage(5, c));
    for (int empty : {2, 3, 4, 6, 1000, -1, INT_MIN}) EXPECT_EQ(images.getImage(empty), nullptr) << empty;
    EXPECT_EQ(images.getImage(5), c);
    EXPECT_EQ(c->getImageID(), 5);
    EXPECT_EQ(c->m_nRegisterTime, 500);
    EXPECT_EQ(images.getPendingCount(), 3);

    // Refused: the slot keeps its image and the caller keeps the new one.
    auto other = imageOf(1, 1, "d");
    {
        omsa_test::LogCapture log;
        EXPECT_FALSE(images.setImage(5, other.get()));
        EXPECT_TRUE(log.contains("JCImageManager::setImage error m_vImages[5] != NULL")) << log.text();
    }
    EXPECT_FALSE(images.setImage(-2, other.get()));
    EXPECT_FALSE(images.setImage(INT_MAX, other.get()));
    EXPECT_EQ(images.getImage(5), c);
    EXPECT_EQ(images.getPendingCount(), 3);

    // The image the slot holds, sent again with new pixels after its upload: taken
    // without an error, and it waits for its next upload again.
    images.removeImageFromMap(5);
    EXPECT_EQ(images.getPendingCount(), 2);
    {
        omsa_test::LogCapture log;
        EXPECT_TRUE(images.setImage(5, c));
        EXPECT_FALSE(log.contains("setImage error")) << log.text();
    }
    EXPECT_EQ(images.getImage(5), c);
    EXPECT_EQ(images.getPendingCount(), 3);

    EXPECT_EQ(images.deleteImage(-1), 0);
    EXPECT_EQ(images.deleteImage(-7), 1);
    EXPECT_EQ(images.getPendingCount(), 3);
    EXPECT_EQ(images.deleteImage(5), 1);
    EXPECT_EQ(images.getImage(5), nullptr);
    EXPECT_EQ(images.getPendingCount(), 2);
    images.resetRenderThread();
    EXPECT_EQ(images.getImage(0), nullptr);
    EXPECT_EQ(images.getPendingCount(), 0);
}

TEST(JCImageManager, PixelsWaitingLongerThanTheReleaseTimeAreFreed) {
    int64_t now = 1000;
    JCImageManager images([&now] { return now; });
    {
        omsa_test::LogCapture log;
        images.setReleaseSpaceTime(300);
        EXPECT_TRUE(log.contains("JCImageManager::setReleaseSpaceTime=300")) << log.text();
    }
    EXPECT_EQ(images.getReleaseSpaceTime(), 300);
    JCImage* early = imageOf(4, 4, "early").release();
    ASSERT_TRUE(images.setImage(0, early));
    now = 1200;
    JCImage* late = imageOf(4, 4, "late").release();
    ASSERT_TRUE(images.setImage(1, late));

    now = 1300;  // exactly the release time: kept
    images.update();
    EXPECT_TRUE(holdsPixels(early));
    now = 1301;
    images.update();
    EXPECT_FALSE(holdsPixels(early));
    EXPECT_EQ(early->getWidth(), 4);  // the size stays
    EXPECT_TRUE(holdsPixels(late));
    EXPECT_EQ(images.getPendingCount(), 1);
    now = 5000;
    images.update();
    EXPECT_FALSE(holdsPixels(late));
    EXPECT_EQ(images.getPendingCount(), 0);
}

TEST(JCImageManager, TheCorpseReportListsTheImagesStillHoldingPixelsAndTheirSum) {
    JCImageManager images;
    {
        omsa_test::LogCapture log;
        images.printCorpseImages("/unused/imagesLog.txt");
        EXPECT_TRUE(log.contains("memory size count=0")) << log.text();
        EXPECT_FALSE(log.contains("image id=")) << log.text();
    }
    ASSERT_TRUE(images.setImage(0, imageOf(10, 10, "http://game.test/a.png").release()));
    ASSERT_TRUE(images.setImage(1, imageOf(8, 8, "http://game.test/gone.png", false).release()));
    ASSERT_TRUE(images.setImage(2, imageOf(2, 3, "http://user:secret@game.test/b.png?token=1").release()));
    omsa_test::LogCapture log;
    images.printCorpseImages();
    const std::vector<omsa_test::LogCapture::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u) << log.text();
    EXPECT_EQ(lines[0].text, "image id=0,memorySize=400,url=http://game.test/a.png\n");
    EXPECT_EQ(lines[1].text, "image id=2,memorySize=24,url=http://game.test/b.png\n");
    EXPECT_EQ(lines[2].text, "memory size count=424");
}

// The script thread gives an image new pixels and reads them back while the render
// thread uploads it again and again; the image's lock keeps both sides whole.
TEST(JCImage, TheScriptThreadReplacesAndReadsPixelsWhileTheRenderThreadUploads) {
    constexpr int kSide = 32, kRounds = 200;
    omsa_test::TempDir tmp;
    const std::string raw = tmp / "1.KelvradImg";
    omsa_test::writeFile(raw, std::string(static_cast<size_t>(kSide) * kSide * 4, '\x7f'));
    omsa::JCResManager resources(0);
    omsa::JCFileResManager files(nullptr);
    JCImageManager images;
    JCImage* image = imageOf(kSide, kSide, raw).release();
    image->setRawPixels(true);
    image->m_bMergeInAtlas = false;
    image->setManager(nullptr, &resources, &files, &images);
    ASSERT_TRUE(images.setImage(images.getImageID(), image));

    std::latch start(2);
    int uploads = 0;
    std::thread render([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            if (image->enable() == 2) ++uploads;
            resources.freeAll();
            if (i % 16 == 0) image->releaseTexture();
        }
    });
    int reads = 0;
    start.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i) {
        image->setBitmapData(BitmapData(kSide, kSide, false, i));
        image->readBitmapData([&](const BitmapData& b) {
            if (b.m_nWidth == kSide && b.m_nHeight == kSide && b.m_pImageData != nullptr) ++reads;
        });
    }
    render.join();
    // Every round found its GPU copy gone and rebuilt it, from the script's pixels or
    // from the raw file; every read found whole pixels.
    EXPECT_EQ(uploads, kRounds);
    EXPECT_EQ(reads, kRounds);
    EXPECT_EQ(image->getWidth(), kSide);
}

}  // namespace OMSA_UNITY_ID
