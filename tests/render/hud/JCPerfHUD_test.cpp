// The performance display's registry and its series: what is registered where, what a
// series keeps, and what the registry refuses.
#include "render/hud/JCPerfHUD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/hud/PerfData.h"
#include "render/hud/perfBarData.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCPerfHUD;
using omsa::PerfData;
using omsa::PerfDataBase;
using omsa::perfBarData;

// The registry is reached through static calls, so what one test registers would still be there
// for the next. Calling init() both before and after a test gives it the three starting series and
// leaves the same state behind.
class PerfRegistry : public ::testing::Test {
protected:
    PerfRegistry() { JCPerfHUD::init(); }
    ~PerfRegistry() override { JCPerfHUD::init(); }

    // The id given to the bar picks the slot it lands in. The colour 0x66ff0000 and scale 10 are
    // the values LineCommandsLeaveABarSeriesAlone later expects to find untouched.
    static std::unique_ptr<perfBarData> bar(int id, const char* name) {
        return std::make_unique<perfBarData>(id, 0x66ff0000u, name, 10.f, 0.f);
    }
};

// The ids are compared as a vector, so their order counts as well as their presence: getValidIDs()
// gives the drawing order.
TEST_F(PerfRegistry, StartsWithTheThreeFrameSeries) {
    EXPECT_EQ(JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 1, 2}));
    struct {
        int id;
        const char* name;
        uint32_t colour;
    } expected[] = {{0, "PHUD_FRAME_DELAY", 0x55ffffff}, {1, "PHUD_RENDER_DELAY", 0x55ff0000}, {2, "PHUD_JS_DELAY", 0xff00ff00}};
    for (const auto& e : expected) {
        PerfDataBase* series = JCPerfHUD::getData(e.id);
        ASSERT_NE(series, nullptr) << e.id;
        EXPECT_EQ(series->m_eKind, PerfDataBase::LINE);
        EXPECT_EQ(series->m_sName, e.name);
        EXPECT_EQ(series->m_nColor, e.colour);
        EXPECT_EQ(series->m_fScale, 1.f);
        EXPECT_EQ(series->getMaxDataNum(), 100);
    }
    // Slot 3 is within range but holds nothing, and a lookup there gives null.
    EXPECT_EQ(JCPerfHUD::getData(3), nullptr);
}

TEST_F(PerfRegistry, ALineSeriesKeepsItsNewestHundredSamples) {
    // 101 values go into a series that holds 100, so the first one, 1, drops out. The oldest left
    // is 2, at the front, and the newest, 101, is at the back.
    for (int i = 1; i <= 101; ++i) JCPerfHUD::updateData(0, static_cast<float>(i));
    const std::vector<float> kept = static_cast<PerfData*>(JCPerfHUD::getData(0))->getSamples();
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), 2.f);
    EXPECT_EQ(kept.back(), 101.f);
}

TEST_F(PerfRegistry, AddingToAnExistingLineSeriesKeepsItsNameAndSamples) {
    // This sample goes in before addData so that the last check can tell an updated series from a
    // replaced one: a new series would have no 7 in it.
    JCPerfHUD::updateData(2, 7.f);
    // On a slot that holds a line series, addData changes the colour, scale and extra value in
    // place and returns the same object, so pointers taken earlier stay good.
    PerfDataBase* again = JCPerfHUD::addData(2, 0x11223344, 3.f, 9.f);
    ASSERT_EQ(again, JCPerfHUD::getData(2));
    EXPECT_EQ(again->m_sName, "PHUD_JS_DELAY");
    EXPECT_EQ(again->m_nColor, 0x11223344u);
    EXPECT_EQ(again->m_fScale, 3.f);
    EXPECT_EQ(static_cast<PerfData*>(again)->m_fExtra, 9.f);
    EXPECT_EQ(static_cast<PerfData*>(again)->getSamples(), std::vector<float>{7.f});
    // A new id gets an unnamed series at the end of the drawing order.
    PerfDataBase* fresh = JCPerfHUD::addData(200, static_cast<int>(0xff00ffffu), 1.f, 0.f);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_sName, "");
    // Ids need not be contiguous: 200 simply follows 2, and the slots between stay empty.
    EXPECT_EQ(JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 1, 2, 200}));
}

// Slots run from 0 to 255, so 256 is the first id refused above and -1 the first below. Both forms
// of addData, updateData and getData are tried.
TEST_F(PerfRegistry, IdsOutsideTheSlotsAreLoggedAndChangeNothing) {
    omsa_test::LogCapture log;
    EXPECT_EQ(JCPerfHUD::addData(256, 0, 1.f, 0.f), nullptr);
    EXPECT_EQ(JCPerfHUD::addData(-1, 0, 1.f, 0.f), nullptr);
    JCPerfHUD::updateData(300, 1.f);
    EXPECT_EQ(JCPerfHUD::getData(999), nullptr);
    EXPECT_EQ(JCPerfHUD::addData(bar(256, "far")), nullptr);
    // The messages are listed in the order of the calls above, with the id as passed, negative
    // included. The whole list is compared, so an extra log line fails the test too.
    const std::vector<std::string> expected = {
        "CPerfHUD::AddData超出最大数量 max=256,cur=256",  "CPerfHUD::AddData超出最大数量 max=256,cur=-1",
        "JCPerfHUD::updateData超出最大数量 max=256,cur=300", "JCPerfHUD::getData超出最大数量 max=256,cur=999",
        "CPerfHUD::AddData超出最大数量 max=256,cur=256"};
    std::vector<std::string> seen;
    for (const auto& line : log.lines()) seen.push_back(line.text);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(PerfRegistry, AnOccupiedSlotKeepsItsSeries) {
    PerfDataBase* renderbar = JCPerfHUD::addData(bar(4, "renderbar"));
    ASSERT_NE(renderbar, nullptr);
    omsa_test::LogCapture log;
    // For a taken slot the call returns the series already there, not the one passed in, so a
    // caller must not treat the result as its own new bar.
    EXPECT_EQ(JCPerfHUD::addData(bar(4, "other")), renderbar);
    EXPECT_EQ(log.text(), "已经存在数据了 4 , renderbar\n");
    EXPECT_EQ(JCPerfHUD::getData(4)->m_sName, "renderbar");
    EXPECT_EQ(JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 1, 2, 4}));
}

TEST_F(PerfRegistry, LineCommandsLeaveABarSeriesAlone) {
    auto* glwait = static_cast<perfBarData*>(JCPerfHUD::addData(bar(6, "glwait")));
    // A bar sample is given by a start and an end but stored as a start and a length: 2 to 5 is
    // kept with length 3.
    JCPerfHUD::addBarData(6, 1000.0, 2.f, 5.f);
    omsa_test::LogCapture log;
    // Null here tells the caller that the id belongs to the other kind. Colour, scale and samples
    // are then checked to show that neither line call touched the bar.
    EXPECT_EQ(JCPerfHUD::addData(6, 0x12345678, 4.f, 0.f), nullptr);
    JCPerfHUD::updateData(6, 1.f);
    EXPECT_EQ(glwait->m_nColor, 0x66ff0000u);
    EXPECT_EQ(glwait->m_fScale, 10.f);
    ASSERT_EQ(glwait->getSamples().size(), 1u);
    EXPECT_EQ(glwait->getSamples()[0].m_fLength, 3.f);
    // And bar samples do not reach a line series.
    JCPerfHUD::addBarData(1, 1.0, 0.f, 1.f);
    EXPECT_TRUE(static_cast<PerfData*>(JCPerfHUD::getData(1))->getSamples().empty());
    EXPECT_EQ(log.count("JCPerfHUD::addData the series 6 is a bar series"), 1u) << log.text();
}

TEST_F(PerfRegistry, DeletedSeriesLeaveTheDrawingOrderAndComeBackAtItsEnd) {
    JCPerfHUD::delData(1);
    EXPECT_EQ(JCPerfHUD::getData(1), nullptr);
    EXPECT_EQ(JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 2}));
    JCPerfHUD::updateData(1, 5.f);  // an empty slot takes nothing
    // Registering id 1 again appends it after 2 instead of restoring its old place. The 5 sent
    // while the slot was empty was not saved up for the new series.
    JCPerfHUD::addData(1, 0, 1.f, 0.f);
    EXPECT_EQ(JCPerfHUD::getValidIDs(), (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_TRUE(static_cast<PerfData*>(JCPerfHUD::getData(1))->getSamples().empty());
}

TEST_F(PerfRegistry, ABarSeriesKeepsItsNewestHundredRecords) {
    auto* b = static_cast<perfBarData*>(JCPerfHUD::addData(bar(5, "jswait")));
    // Records 0 to 129 go in and the first 30 fall out, so the front has time 30. The last runs
    // from 129 to 258, which gives length 129.
    for (int i = 0; i < 130; ++i) JCPerfHUD::addBarData(5, i, static_cast<float>(i), static_cast<float>(2 * i));
    const auto kept = b->getSamples();
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front().m_dTime, 30.0);
    EXPECT_EQ(kept.back().m_fStart, 129.f);
    EXPECT_EQ(kept.back().m_fLength, 129.f);
}

// The script thread registers and deletes bars while the render thread feeds them: every
// feeding finds either no bar or a whole one.
TEST_F(PerfRegistry, BarsComeAndGoWhileTheyAreFed) {
    std::thread script([] {
        for (int round = 0; round < 300; ++round) {
            JCPerfHUD::addData(std::make_unique<perfBarData>(4, 0x66ff0000u, "renderbar", 10.f, 0.f));
            JCPerfHUD::delData(4);
        }
    });
    // The test's own thread plays the render thread. Slot 4 may be empty or filled at any feeding,
    // while slot 0 stays registered throughout.
    for (int i = 0; i < 3000; ++i) {
        JCPerfHUD::addBarData(4, i, 0.f, 1.f);
        JCPerfHUD::updateData(0, 1.f);
    }
    // Join before looking: each round ends with delData(4), so the slot must be empty once the
    // thread is done, and the fixture's init() must not run beside it.
    script.join();
    EXPECT_EQ(JCPerfHUD::getData(4), nullptr);
}

}  // namespace OMSA_UNITY_ID
