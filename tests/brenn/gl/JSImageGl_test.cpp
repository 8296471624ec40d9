// An image a script made from its own pixels, on a whole engine over a real GL view: its
// first draw uploads the pixels, the renderer's loss of its GL objects drops the texture,
// the next draw rebuilds it from the restore file the image wrote, and new pixels the
// script puts later are what the draw after them shows.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ImageRecorder.h"
#include "render/gpu/JCDisplayRes.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCTexture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

class ImageGlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngineWithGLView("image", 64, 48));
        onMain([this] {
            render()->getCmdDispathManager().pushCmdDispaths(
                0, std::make_unique<omsa::test::ImageRecorder>(m_kRecords, render()->getImageManager()));
        });
    }

    // The texels of a w x h texture, rows bottom-up as GL keeps them, as RGBA bytes.
    static std::string readTexture(GLuint texture, int w, int h) {
        std::string out(static_cast<size_t>(w) * h * 4, '\0');
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fbo);
        return out;
    }

    // Draws image 0 as a draw does (enable), then reads its texture back.
    struct Drawn {
        int enabled = -1;
        bool pixelsHeld = true;
        std::string texels;
    };
    Drawn draw() {
        Drawn d;
        onMain([&] {
            m_pView->makeCurrent();
            omsa::JCImage* image = render()->getImageManager()->getImage(0);
            ASSERT_NE(image, nullptr);
            d.enabled = image->enable();
            int bytes = 0;
            std::string url;
            d.pixelsHeld = image->getHeldPixels(bytes, url);
            omsa::JCDisplayRes* res = image->getDisplayRes();
            ASSERT_TRUE(res != nullptr && !res->isInAtlas());
            d.texels = readTexture(res->getTexture()->getGpuTexture(), 4, 3);
        });
        return d;
    }

    omsa::test::ImageRecords m_kRecords;
};

TEST_F(ImageGlTest, ALostTextureIsRebuiltFromTheRestoreFileAndNewPixelsReplaceIt) {
    // Opaque pixels: the upload's premultiplying leaves them as they are.
    std::string pixels;
    for (int i = 0; i < 12; ++i) pixels += std::string{char(10 * i), char(250 - 10 * i), char(3 * i), '\xFF'};
    std::string list;
    for (char c : pixels) {
        if (!list.empty()) list += ",";
        list += std::to_string(static_cast<uint8_t>(c));
    }
    // Kept out of the atlas, so the image has a texture of its own.
    eval("var p = new image(); p.enableMerageInAtlas(false);"
         "p.putBitmapData(new Uint8Array([" + list + "]).buffer, 4, 3); 0");
    ASSERT_TRUE(m_kRecords.waitFor("create 0"));
    const std::string file = eval("p.src");

    // GL keeps rows bottom-up: the texture's row 0 is the picture's top row.
    const Drawn first = draw();
    EXPECT_EQ(first.enabled, 2);
    EXPECT_FALSE(first.pixelsHeld) << "the pixels stay after the upload";
    EXPECT_EQ(first.texels, pixels);

    // The file is the only copy left: other bytes there show where the rebuild reads.
    std::string changed = pixels;
    for (size_t i = 0; i < changed.size(); i += 4) changed[i] = '\x7F';
    omsa_test::writeFile(file, changed);
    onMain([this] {
        m_pView->makeCurrent();
        render()->invalidGLRes();
    });
    const Drawn again = draw();
    EXPECT_EQ(again.enabled, 2);
    EXPECT_EQ(again.texels, changed);

    // New pixels for the image the renderer holds: the next draw shows them.
    eval("p.putBitmapData(new Uint32Array(12).fill(0xFFC8C8C8).buffer, 4, 3); 0");
    ASSERT_TRUE(m_kRecords.waitFor("create 0", 2));
    const Drawn renewed = draw();
    EXPECT_EQ(renewed.enabled, 2);
    std::string opaqueGrey;
    for (int i = 0; i < 12; ++i) opaqueGrey += "\xC8\xC8\xC8\xFF";
    EXPECT_EQ(renewed.texels, opaqueGrey);
}

}  // namespace OMSA_UNITY_ID
