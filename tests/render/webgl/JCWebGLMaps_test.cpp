// The id map, the location table and the buffer store of the WebGL dispatchers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/gpu/JCBufferManager.h"
#include "render/webgl/JCIDGenerator.h"
#include "render/webgl/JCProgramLocationTable.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCBufferManager;
using omsa::JCIDGenerator;
using omsa::JCProgramLocationTable;

// Checks three CPU-side stores without a GL context: a map from script ids to real ids, a table
// turning script locations into GL ones, and a store of byte buffers whose deletions are queued
// until update(). Each test builds its own objects, so no test depends on another's order. Where
// log lines are counted, the LogCapture is created before the calls that write them.
constexpr uint32_t kNone = JCIDGenerator::kNone;

TEST(JCIDGenerator, GrowsWithEmptyEntriesUpToTheStoredID) {
    JCIDGenerator ids;
    ASSERT_TRUE(ids.setRealID(10, 77, 4));
    // Ids index the entries directly, so storing id 10 makes entries 0 to 10, eleven in all.
    EXPECT_EQ(ids.size(), 11u);
    for (int32_t id = 0; id < 10; ++id) EXPECT_EQ(ids.getRealID(id), kNone) << id;
    EXPECT_EQ(ids.getRealID(10), 77u);
    EXPECT_EQ(ids.getRealID(11), kNone);
    // Appending at the end and overwriting inside.
    ASSERT_TRUE(ids.setRealID(11, 78, 1));
    ASSERT_TRUE(ids.setRealID(3, 5, 2));
    EXPECT_EQ(ids.getRealID(11), 78u);
    EXPECT_EQ(ids.getRealID(3), 5u);
    ids.deleteID(3);
    EXPECT_EQ(ids.getRealID(3), kNone);
    ids.deleteID(1000);  // outside: nothing
    // Twelve since id 11 was appended: deleting id 3 empties its entry without shrinking the map,
    // and id 1000 adds none.
    EXPECT_EQ(ids.size(), 12u);
    ids.reset();
    EXPECT_EQ(ids.getRealID(10), kNone);
}

TEST(JCIDGenerator, RefusesIdsOutsideItsBoundWithoutGrowing) {
    omsa_test::LogCapture log;
    JCIDGenerator ids;
    // The cast gives -1 again, the form an unsigned 0xFFFFFFFF takes as a script id. It is refused
    // and logged a second time, hence the count of 4 below.
    for (int32_t id : {-1, JCIDGenerator::kMaxID, INT32_MAX, static_cast<int32_t>(0xFFFFFFFFu)}) {
        EXPECT_FALSE(ids.setRealID(id, 9, 3)) << id;
        EXPECT_EQ(ids.getRealID(id), kNone) << id;
    }
    EXPECT_EQ(ids.size(), 0u);
    EXPECT_EQ(log.count("JCIDGenerator::setRealID refused script id"), 4u);
    // The bound is exclusive: kMaxID - 1 is the last id accepted, and it grows the map to exactly
    // kMaxID entries.
    EXPECT_TRUE(ids.setRealID(JCIDGenerator::kMaxID - 1, 9, 3));
    EXPECT_EQ(ids.size(), static_cast<size_t>(JCIDGenerator::kMaxID));
}

TEST(JCProgramLocationTable, MapsScriptLocations) {
    JCProgramLocationTable table;
    table.setRealLocation(50003, 12);
    table.setRealLocation(50000 + 4095, 7);
    table.setRealLocation(50000 + 4096, 99);  // beyond the slots: ignored
    table.setRealLocation(17, 99);            // a GL location already: ignored
    struct Case {
        int32_t location;
        int32_t expected;
    };
    // Locations from 0 to 49999 come back unchanged. From 50000 to 54095 the slot is location -
    // 50000, so 50003 reads slot 3 and gives 12, while a slot never set gives 0. Negative
    // locations and those from 54096 up give -1.
    const std::vector<Case> cases = {
        {0, 0},          {17, 17},     {49999, 49999}, {50000, 0},    {50003, 12},
        {50001, 0},      {54095, 7},   {54096, -1},    {60000, -1},   {-5, -1},
        {-1, -1},        {INT32_MAX, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(table.getRealLocation(c.location), c.expected) << c.location;
}

// A location outside the slots is a script's mistake that GL would pass over: the first
// of a table is said, naming the range; -1 (no location) and GL locations used as they
// are say nothing.
TEST(JCProgramLocationTable, TheFirstLocationOutsideTheSlotsIsLoggedOnce) {
    const std::string said = "lies outside 50000 to 54095 where a script's locations are kept";
    {
        omsa_test::LogCapture log;
        JCProgramLocationTable table;
        EXPECT_EQ(table.getRealLocation(-1), -1);
        EXPECT_EQ(table.getRealLocation(17), 17);
        EXPECT_EQ(log.count(said), 0u);
        // Location 3 lies below 50000, so storing it writes the table's one line; both uses of
        // 60000 after it stay silent.
        table.setRealLocation(3, 12);
        table.setRealLocation(60000, 12);
        EXPECT_EQ(table.getRealLocation(60000), -1);
        EXPECT_EQ(log.count("JCProgramLocationTable: the uniform or attribute location 3 is asked for, which " + said),
                  1u)
            << log.text();
        EXPECT_EQ(log.count(said), 1u) << log.text();
    }
    omsa_test::LogCapture log;
    // A fresh table logs again, so the once-only rule is kept per table. Here the lookup comes
    // first, and the line says "is used" instead of "is asked for".
    JCProgramLocationTable other;
    EXPECT_EQ(other.getRealLocation(54096), -1);
    EXPECT_EQ(log.count("the uniform or attribute location 54096 is used, which " + said), 1u) << log.text();
}

TEST(JCBufferManager, DeletionWaitsForTheEndOfTheFrame) {
    JCBufferManager store;
    const char first[] = "abcdefgh";
    ASSERT_TRUE(store.createOrUpdateBuffer(4, 8, first));
    store.deleteBuffer(4);
    store.deleteBuffer(12);  // unknown: ignored at update
    const JCBufferManager::Buffer* buffer = store.getBufferById(4);
    ASSERT_NE(buffer, nullptr) << "deleted in this frame, still usable";
    // The length is passed because only 8 bytes were stored, without the literal's terminator.
    EXPECT_EQ(std::string(buffer->m_pData.get(), 8), "abcdefgh");
    store.update();
    EXPECT_EQ(store.getBufferById(4), nullptr);
    // The queue was emptied: a buffer made again under the id survives the next update.
    ASSERT_TRUE(store.createOrUpdateBuffer(4, 2, "xy"));
    store.update();
    EXPECT_NE(store.getBufferById(4), nullptr);
}

TEST(JCBufferManager, ReplacesDataAndRefusesBadLengths) {
    omsa_test::LogCapture log;
    JCBufferManager store;
    ASSERT_TRUE(store.createOrUpdateBuffer(1, 4, "abcd"));
    ASSERT_TRUE(store.createOrUpdateBuffer(1, 2, "xy"));
    EXPECT_EQ(store.getBufferById(1)->m_nLength, 2);
    EXPECT_EQ(std::string(store.getBufferById(1)->m_pData.get(), 2), "xy");
    // A negative length is refused even with data, and null data is refused when the length is
    // positive. One call hits an existing id and the other a new one, to show that neither changes
    // the store.
    EXPECT_FALSE(store.createOrUpdateBuffer(1, -4, "abcd"));
    EXPECT_FALSE(store.createOrUpdateBuffer(2, 4, nullptr));
    EXPECT_EQ(store.getBufferById(1)->m_nLength, 2) << "a refused update leaves the buffer as it was";
    EXPECT_EQ(store.getBufferById(2), nullptr);
    EXPECT_EQ(log.count("JCBufferManager::createOrUpdateBuffer refused"), 2u);
    // Null data is accepted with length 0 and still makes an entry, unlike the refused id 2.
    ASSERT_TRUE(store.createOrUpdateBuffer(3, 0, nullptr));
    EXPECT_EQ(store.getBufferById(3)->m_nLength, 0);
    store.deleteBuffer(1);
    // Clearing takes effect at once, without an update(), even with the deletion of buffer 1 still
    // queued.
    store.clear();
    EXPECT_EQ(store.size(), 0u);
}

}  // namespace OMSA_UNITY_ID
