/*
 * Checks the stack of drawing-state records that save and restore move through, without a GL
 * context. The stack tests read and write the current level through m_pCurrentContextData, which
 * has to be read again after a save, restore or reset because the level it names changes. Depth
 * counts the saves above the first record, so the records in use are the depth plus one.
 */
#include "render/drawing/JCContextSaveData.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::ContextDataInfo;
using omsa::JCContextSaveData;

TEST(JCContextSaveData, ANewStackHoldsOneDefaultRecord) {
    JCContextSaveData stack;
    const ContextDataInfo& s = *stack.m_pCurrentContextData;
    EXPECT_EQ(stack.getDepth(), 0);
    EXPECT_EQ(stack.getCapacity(), 20);
    EXPECT_EQ(s.m_nFillStyleType, 0);
    EXPECT_EQ(s.m_nTextBaseLineType, 1);
    EXPECT_EQ(s.m_nFillColor, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_nStrokeColor, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_nLineWidth, 1);
    EXPECT_FLOAT_EQ(s.m_fAlpha, 1.f);
    EXPECT_FLOAT_EQ(s.m_fFilter[0], 1.f);
    EXPECT_FLOAT_EQ(s.m_fFilter[1], 1.f);
    EXPECT_FLOAT_EQ(s.m_fFilter[2], 1.f);
    EXPECT_FLOAT_EQ(s.m_fFilter[3], 0.f);
    EXPECT_TRUE(s.m_kMatrix.isIdentity());
    EXPECT_STREQ(s.m_sFont, "");
}

// The block grows 20 records at a time, and every level keeps what it was saved with.
TEST(JCContextSaveData, SavesGrowTheBlockByTwentyAndKeepEveryLevel) {
    struct Case {
        int saves;
        int capacity;
    };
    // The first record takes a place too: 19 saves make 20 records and just fill the block, while
    // the 20th save needs a 21st place and grows it to 40. The cases 39 and 40 meet the same edge
    // one step later.
    for (const Case c : {Case{19, 20}, Case{20, 40}, Case{39, 40}, Case{40, 60}}) {
        JCContextSaveData stack;
        for (int n = 1; n <= c.saves; ++n) {
            ASSERT_TRUE(stack.save());
            // Level n gets the width n + 1 and the first record keeps its default 1, so a level
            // lost or mixed up while the block grows shows on the way down.
            stack.m_pCurrentContextData->m_nLineWidth = n + 1;
        }
        EXPECT_EQ(stack.getDepth(), c.saves) << c.saves;
        EXPECT_EQ(stack.getCapacity(), c.capacity) << c.saves;
        for (int n = c.saves; n >= 1; --n) {
            EXPECT_EQ(stack.m_pCurrentContextData->m_nLineWidth, n + 1) << c.saves << " saves, level " << n;
            ASSERT_TRUE(stack.restore());
        }
        EXPECT_EQ(stack.m_pCurrentContextData->m_nLineWidth, 1);
    }
}

TEST(JCContextSaveData, RestoreUndoesTheLevelsChangesAndANewLevelHasNoClipOfItsOwn) {
    JCContextSaveData stack;
    stack.reset(100, 50);
    ContextDataInfo* s = stack.m_pCurrentContextData;
    s->nClipType = 2;
    s->m_fAlpha = 0.25f;
    s->m_kClipRect.setTo(1, 2, 3, 4);
    stack.save();
    // The earlier pointer names the level below, so it is fetched again. The new level inherits
    // the rectangles but starts with clip type 0.
    s = stack.m_pCurrentContextData;
    EXPECT_EQ(s->nClipType, 0);
    EXPECT_FLOAT_EQ(s->m_kClipRect.x, 1.f);
    EXPECT_FLOAT_EQ(s->m_kPathRect.width, 100.f);
    s->m_fAlpha = 0.5f;
    s->m_kMatrix.translate(5, 5);
    stack.restore();
    EXPECT_FLOAT_EQ(stack.m_pCurrentContextData->m_fAlpha, 0.25f);
    EXPECT_EQ(stack.m_pCurrentContextData->nClipType, 2);
    EXPECT_TRUE(stack.m_pCurrentContextData->m_kMatrix.isIdentity());
}

TEST(JCContextSaveData, AnUnmatchedRestoreIsLoggedAndChangesNothing) {
    JCContextSaveData stack;
    stack.m_pCurrentContextData->m_fAlpha = 0.75f;
    omsa_test::LogCapture log;
    EXPECT_FALSE(stack.restore());
    EXPECT_EQ(log.count("JCContextSaveData::restore save and restore don't make a pair."), 1);
    EXPECT_EQ(stack.getDepth(), 0);
    EXPECT_FLOAT_EQ(stack.m_pCurrentContextData->m_fAlpha, 0.75f);
}

TEST(JCContextSaveData, ResetKeepsTheGrownBlockAndStartsOneFreshLevel) {
    JCContextSaveData stack;
    // 30 saves need 31 records, which takes the block to 40; reset returns to one level without
    // shrinking it.
    for (int n = 0; n < 30; ++n) stack.save();
    stack.m_pCurrentContextData->m_fAlpha = 0.f;
    EXPECT_TRUE(stack.reset(640, 480));
    EXPECT_EQ(stack.getDepth(), 0);
    EXPECT_EQ(stack.getCapacity(), 40);
    const ContextDataInfo& s = *stack.m_pCurrentContextData;
    EXPECT_FLOAT_EQ(s.m_fAlpha, 1.f);
    EXPECT_FLOAT_EQ(s.m_kPathRect.width, 640.f);
    EXPECT_FLOAT_EQ(s.m_kClipRect.height, 480.f);
    EXPECT_FLOAT_EQ(s.m_kClipRect.x, 0.f);
}

TEST(ContextDataInfo, AFontTextIsCutToItsFirst63Characters) {
    ContextDataInfo s;
    const std::string longFont(100, 'a');
    s.setFont(longFont.c_str());
    EXPECT_EQ(std::string(s.m_sFont), std::string(63, 'a'));
    // A shorter text after the cut one must end at its own terminator, with none of the earlier
    // characters showing.
    s.setFont("bold 12px Arial");
    EXPECT_STREQ(s.m_sFont, "bold 12px Arial");
    s.setFont(nullptr);
    EXPECT_STREQ(s.m_sFont, "");
}

}  // namespace OMSA_UNITY_ID
