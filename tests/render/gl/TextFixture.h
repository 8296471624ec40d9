#pragma once
// Drawing text through the 2D mesh on a real GL context: Mesh2DTest with a font (DejaVu
// Sans), the font strings and a text manager whose glyphs live in 256 x 256 atlas pages.
// The tear-down gives the glyphs and their pages back before the context goes.
#include <gtest/gtest.h>

#include "Mesh2DFixture.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCTextManager.h"
#include "support/Fonts.h"

namespace omsa_test {

class TextGlTest : public Mesh2DTest {
protected:
    void SetUp() override {
        Mesh2DTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_kFreeType.initDefaultFont(kSans));
        m_kText.setFreeTypeRender(&m_kFreeType);
    }

    // Call after the drawings that hold glyphs are gone.
    void TearDown() override {
        m_kText.clearAll();
        for (int i = 0; i < m_kAtlases.getPageCount(); ++i) watch(m_kAtlases.getPage(i)->getTexture()->getGpuTexture());
        m_kAtlases.freeGLResource();
        Mesh2DTest::TearDown();
    }

    omsa::JCFreeTypeFontRender m_kFreeType;
    omsa::JCFontManager m_kFonts;
    omsa::JCAtlasManager m_kAtlases{256, 256, 16, 2};
    omsa::JCTextManager m_kText{&m_kAtlases};
};

}  // namespace omsa_test
