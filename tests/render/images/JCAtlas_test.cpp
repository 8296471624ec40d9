// The cell grid of an atlas page and the page's bookkeeping of its entries and cleared
// callbacks; nothing here reaches the GL (pages get storage with their first upload).
#include "render/images/JCAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/images/JCAtlasGrid.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCTexture.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCAtlas;
using omsa::JCAtlasGrid;
using omsa::JCInAtlasRes;
using omsa::MergeFillInfo;

// One step of a placement case: a block's size in cells, then the cell where its top left corner
// must land.
struct Placed {
    int w, h;
    int x, y;
};

// Every case starts on an empty grid and its steps build on one another, so the position expected
// of a block depends on all blocks before it. Changing one step can move the rest.
TEST(JCAtlasGrid, FirstFitPlacements) {
    struct Case {
        std::string name;
        int cols, rows;
        std::vector<Placed> steps;
    } cases[] = {
        {"2x2 blocks fill row 0, then row 2",
         64,
         64,
         [] {
             std::vector<Placed> s;
             // 32 blocks of width 2 fill the 64 columns, the last at column 62. They cover row 1
             // as well, so the next block lands in row 2.
             for (int i = 0; i < 32; ++i) s.push_back({2, 2, 2 * i, 0});
             s.push_back({2, 2, 0, 2});
             return s;
         }()},
        {"3x1 after a 2x2 goes beside it", 64, 64, {{2, 2, 0, 0}, {3, 1, 2, 0}}},
        // The free run left of a block ends at it: the 1-cell gap between two blocks of
        // row 1 does not take a 3-wide block, which goes to row 2.
        {"a run is measured to the next block", 7, 3, {{2, 2, 0, 0}, {1, 1, 2, 0}, {2, 2, 3, 0}, {2, 1, 5, 0},
                                                         {3, 1, 0, 2}}},
        // The free run above a block ends at it: the cell left over in row 0 takes only
        // a block of one row.
        {"a run is measured to the block below", 4, 4, {{3, 1, 0, 0}, {4, 1, 0, 1}, {1, 2, 0, 2}, {1, 1, 3, 0}}},
        {"the whole grid", 4, 4, {{4, 4, 0, 0}}},
    };
    for (Case& c : cases) {
        JCAtlasGrid grid(c.cols, c.rows);
        for (const Placed& p : c.steps) {
            MergeFillInfo at;
            // An assertion that stops the test, because after a failed placement the positions of
            // the later steps mean nothing.
            ASSERT_TRUE(grid.AddTex(1, p.w, p.h, at)) << c.name << ": " << p.w << "x" << p.h;
            EXPECT_EQ(at.x, p.x) << c.name << ": " << p.w << "x" << p.h;
            EXPECT_EQ(at.y, p.y) << c.name << ": " << p.w << "x" << p.h;
        }
    }
}

TEST(JCAtlasGrid, RefusesWhatDoesNotFitAndResetEmptiesIt) {
    JCAtlasGrid grid(4, 4);
    MergeFillInfo at;
    EXPECT_FALSE(grid.AddTex(1, 5, 1, at));
    EXPECT_FALSE(grid.AddTex(1, 1, 5, at));
    EXPECT_FALSE(grid.AddTex(1, 5, 5, at));
    // A 3x3 block in the 4x4 grid leaves column 3 and row 3 free. That is why row 0 has one space
    // left, why 2x2 is refused, and why a 1x4 block still fits at column 3.
    ASSERT_TRUE(grid.AddTex(1, 3, 3, at));
    EXPECT_EQ(grid.rowInfo(0).spaceCount, 1);
    EXPECT_EQ(grid.cell(1, 1).type, 1);
    EXPECT_EQ(grid.cell(1, 1).successionWidth, 3);
    EXPECT_FALSE(grid.AddTex(1, 2, 2, at));
    ASSERT_TRUE(grid.AddTex(1, 1, 4, at));
    EXPECT_EQ(at.x, 3);
    grid.reset();
    EXPECT_EQ(grid.rowInfo(0).spaceCount, 4);
    EXPECT_EQ(grid.cell(1, 1).type, 0);
    // On an emptied grid this is the free run from column 1 to the edge, 4 - 1 = 3. It happens to
    // equal the width of the block that stood here, so the type and the 4x4 placement below are
    // what show the reset.
    EXPECT_EQ(grid.cell(1, 1).successionWidth, 3);
    EXPECT_EQ(grid.cell(1, 1).successionHeight, 3);
    ASSERT_TRUE(grid.AddTex(1, 4, 4, at));
}

TEST(JCAtlas, ClearTakesEveryEntryOffAndCallsEachCallbackOnce) {
    JCAtlas page(4, 4, 64, 64);
    EXPECT_EQ(page.getTexture()->m_nType, omsa::TEXTURE_TYPE_ATLAS);
    EXPECT_EQ(page.getTexture()->m_pAtlas, &page);
    EXPECT_EQ(page.getTexture()->getResManager(), nullptr);

    JCInAtlasRes a, b;
    for (JCInAtlasRes* r : {&a, &b}) {
        // Cleared first, so that the true found after clear() can have come from nowhere else.
        r->m_bNeedRestore = false;
        r->setAtlas(&page);
        page.pushInAtlasRes(r);
    }
    std::vector<std::string> calls;
    page.setFunction(7, [&](JCAtlas* p) { calls.push_back(p == &page ? "7" : "?"); });
    // Registering under a number already in use replaces the callback, so "2 old" must not show up
    // in the calls.
    page.setFunction(2, [&](JCAtlas*) { calls.push_back("2 old"); });
    page.setFunction(2, [&](JCAtlas*) {
        calls.push_back("2");
        // Registered again from inside: waits for the next clear.
        page.setFunction(9, [&](JCAtlas*) { calls.push_back("9"); });
    });
    page.setFunction(5, [&](JCAtlas*) { calls.push_back("5"); });
    page.removeFunction(5);
    // Removing a number that was not registered is accepted and does nothing.
    page.removeFunction(99);

    page.clear();
    // The callbacks run in the order of their numbers, not of their registration: 7 was set first
    // but is called last.
    EXPECT_EQ(calls, (std::vector<std::string>{"2", "7"}));
    for (JCInAtlasRes* r : {&a, &b}) {
        EXPECT_TRUE(r->m_bNeedRestore);
        EXPECT_EQ(r->m_pAtlas, nullptr);
        EXPECT_EQ(r->getTexture(), nullptr);
    }
    EXPECT_TRUE(page.getInAtlasRes().empty());
    calls.clear();
    page.clear();
    // A callback is dropped once called. The second clear runs just the 9 registered during the
    // first, and the third adds nothing.
    EXPECT_EQ(calls, std::vector<std::string>{"9"});
    page.clear();
    EXPECT_EQ(calls, std::vector<std::string>{"9"});
}

TEST(JCAtlas, RemovingAnEntryThatIsNotThereIsAnError) {
    JCAtlas page(4, 4, 64, 64);
    JCInAtlasRes on, off;
    page.pushInAtlasRes(&on);
    omsa_test::LogCapture capture;
    EXPECT_FALSE(page.removeInAtlasRes(&off));
    EXPECT_EQ(capture.count("JCAtlas::removeInAtlasRes error"), 1u);
    EXPECT_TRUE(page.removeInAtlasRes(&on));
    EXPECT_TRUE(page.getInAtlasRes().empty());
    // Still one: the successful removal in between logged no error.
    EXPECT_EQ(capture.count("JCAtlas::removeInAtlasRes error"), 1u);
}

TEST(JCInAtlasRes, EnableWithoutAPlaceOrARestoreFunction) {
    JCInAtlasRes entry;
    // True although no page has been set: it tells the kind of resource, not whether it has a
    // place.
    EXPECT_TRUE(entry.isInAtlas());
    EXPECT_EQ(entry.enable(), 0);
    EXPECT_EQ(entry.enable(), 0);
    EXPECT_FALSE(entry.mergeBitmapDataToTexture(nullptr, omsa::BOARDER_TYPE_ALL, 0, 0));
    int tries = 0;
    // The restore function fails on its first try and succeeds on its second. enable() therefore
    // gives 0, then 2 for a restore, then 1 for an entry already in place, and that last call does
    // not run the function again, so tries stays at 2.
    entry.m_fnRestore = [&](omsa::JCDisplayRes* d) { return ++tries == 2 && d == &entry; };
    EXPECT_EQ(entry.enable(), 0);
    EXPECT_EQ(entry.enable(), 2);
    EXPECT_EQ(entry.enable(), 1);
    EXPECT_EQ(tries, 2);
}

}  // namespace OMSA_UNITY_ID
