#include "render/JCCmdDispathManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDispatch.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCCmdDispathManager;
using omsa::JCMemClass;
using omsa::test::putText;
using omsa::test::putWords;
using omsa::test::RecordingDispatch;
using Log = std::vector<std::string>;

constexpr const char* kIdError = "JCCmdDispathManager::dispatchRenderCmd dispatchRenderCmd id error";

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class DispatchTable : public ::testing::Test {
protected:
    DispatchTable()
        : stream(256, 64) {
        stream.setAlign(true);
    }

    // Fills slots 0 to n-1 with recording dispatchers.
    void fill(int n) {
        for (int id = 0; id < n; ++id)
            table.pushCmdDispaths(id, std::make_unique<RecordingDispatch>(id, log, &table, &deleted));
    }

    // Dispatches the stream; returns what was logged.
    std::string dispatch(int frame = 1) {
        omsa_test::LogCapture captured;
        EXPECT_TRUE(table.dispatchRenderCmd(stream, frame));
        return captured.text();
    }

    // Declared first: the table's dispatchers write to them when the table goes.
    Log log;
    int deleted = 0;
    JCCmdDispathManager table;
    JCMemClass stream;
};

TEST_F(DispatchTable, RecordsRunInStreamOrderAcrossDispatchers) {
    fill(3);
    putWords(stream, {2, 0, 20});
    putWords(stream, {1, 1});
    putText(stream, "hello");
    putWords(stream, {2, 0, 21});
    putWords(stream, {0, 0, 7});

    EXPECT_EQ(dispatch(42), "");
    EXPECT_EQ(log, (Log{"2:note 20 @42", "1:text hello", "2:note 21 @42", "0:note 7 @42"}));
    EXPECT_EQ(stream.m_nReadPos, stream.m_nDataSize);
}

TEST_F(DispatchTable, StreamWithoutRecordsOrStorageDispatchesNothing) {
    fill(2);
    EXPECT_EQ(dispatch(), "");
    JCMemClass bare(0, 0);
    EXPECT_TRUE(table.dispatchRenderCmd(bare, 1));
    EXPECT_TRUE(log.empty());
}

TEST_F(DispatchTable, TextLengthIsPaddedOnlyInAlignedStreams) {
    JCMemClass unaligned(64, 0);
    EXPECT_EQ(omsa::cmdPaddedSize(stream, 5), 8u);
    EXPECT_EQ(omsa::cmdPaddedSize(unaligned, 5), 5u);
    EXPECT_EQ(omsa::cmdPaddedSize(stream, 8), 8u);

    fill(2);
    for (JCMemClass* s : {&stream, &unaligned}) {
        putWords(*s, {1, 1});
        putText(*s, "abcde");
        putWords(*s, {1, 0, 9});
    }
    EXPECT_EQ(stream.m_nDataSize, 8u + 4 + 8 + 12);
    EXPECT_EQ(unaligned.m_nDataSize, 8u + 4 + 5 + 12);
    dispatch();
    EXPECT_TRUE(table.dispatchRenderCmd(unaligned, 1));
    EXPECT_EQ(log, (Log{"1:text abcde", "1:note 9 @1", "1:text abcde", "1:note 9 @1"}));
}

// Each stream holds one faulty record followed by a good one; the table has slots 0 to 2
// with slot 2 empty. What the fault costs shows in what is logged and what still runs.
struct FaultCase {
    const char* name;
    std::vector<int32_t> words;
    int idErrors;
    int wrongCommands;
    Log ran;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class DispatchFaults : public DispatchTable, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DispatchFaults, CostOnlyTheWordsTheyOccupy) {
    const FaultCase& c = GetParam();
    fill(3);
    table.deleteCmdDispaths(2);
    for (int32_t w : c.words) putWords(stream, {w});
    const std::string err = dispatch();
    EXPECT_EQ(countOf(err, kIdError), c.idErrors) << err;
    EXPECT_EQ(countOf(err, "RecordingDispatch::dispatchRenderCmd wrong command,cmd="), c.wrongCommands) << err;
    EXPECT_EQ(log, c.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DispatchFaults,
    ::testing::Values(
        // The id word alone is consumed; the note that follows still runs.
        FaultCase{"NegativeId", {-1, 1, 0, 5}, 1, 0, {"1:note 5 @1"}},
        FaultCase{"IdBeyondTable", {3, 1, 0, 5}, 1, 0, {"1:note 5 @1"}},
        // An empty slot eats its id silently; the word after it is read as an id.
        FaultCase{"EmptySlot", {2, 1, 0, 6}, 0, 0, {"1:note 6 @1"}},
        // Unknown command 57: logged, nothing consumed, then 57 is read as an id.
        FaultCase{"UnknownCommand", {1, 57, 1, 0, 5}, 1, 1, {"1:note 5 @1"}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(DispatchTable, RecordForADispatcherDeletedEarlierInTheStream) {
    fill(3);
    putWords(stream, {0, 3, 2});  // slot 0 deletes slot 2
    putWords(stream, {2, 1, 0, 4});  // id 2 eaten; 1 is read as the next id
    EXPECT_EQ(dispatch(), "");
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(table.getDispath(2), nullptr);
    EXPECT_EQ(log, (Log{"0:delete 2", "1:note 4 @1"}));
}

TEST_F(DispatchTable, ResetFromInsideTheLoopContinuesWithTheNewTable) {
    fill(3);
    putWords(stream, {1, 0, 1});
    putWords(stream, {0, 2});     // slot 0 resets the table, deleting itself
    putWords(stream, {1, 3, 3});  // the table has slot 0 only: three id errors, one line
    const std::string err = dispatch();
    EXPECT_EQ(log, (Log{"1:note 1 @1", "0:reset"}));
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(table.getDispathCount(), 1);
    EXPECT_EQ(countOf(err, kIdError), 1) << err;
}

TEST_F(DispatchTable, PushGrowsReplacesAndRefuses) {
    fill(3);
    table.pushCmdDispaths(7, std::make_unique<RecordingDispatch>(7, log, &table, &deleted));
    EXPECT_EQ(table.getDispathCount(), 8);
    for (int id = 3; id < 7; ++id) EXPECT_EQ(table.getDispath(id), nullptr) << id;

    // The same id again deletes the old dispatcher; the id equal to the length appends.
    auto* replacement = new RecordingDispatch(1, log, &table, &deleted);
    EXPECT_TRUE(table.pushCmdDispaths(1, std::unique_ptr<RecordingDispatch>(replacement)));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(table.getDispath(1), replacement);
    EXPECT_TRUE(table.pushCmdDispaths(8, std::make_unique<RecordingDispatch>(8, log)));
    EXPECT_EQ(table.getDispathCount(), 9);

    // A negative id from a bad record is refused and its dispatcher freed.
    EXPECT_FALSE(table.pushCmdDispaths(-3, std::make_unique<RecordingDispatch>(-3, log, &table, &deleted)));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(table.getDispathCount(), 9);
    // So is a huge one, which would have grown the table to gigabytes.
    for (int id : {JCCmdDispathManager::kMaxDispatchId, 2147483647}) {
        EXPECT_FALSE(table.pushCmdDispaths(id, std::make_unique<RecordingDispatch>(id, log, &table, &deleted))) << id;
    }
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(table.getDispathCount(), 9);
}

// A buffer of garbage names no dispatcher in nearly every word, and a script sends it
// every frame: every word is still walked, but an id error line is written at most once a
// second (the next one carries the count left out, see JCLogRateLimit_test).
TEST_F(DispatchTable, GarbageBuffersLogAnIdErrorAtMostOnceASecond) {
    fill(2);
    for (int i = 0; i < 1000; ++i) putWords(stream, {0x7f7f7f7f});
    putWords(stream, {1, 0, 5});
    omsa_test::LogCapture lines;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(table.dispatchRenderCmd(stream, 1));
        EXPECT_EQ(stream.m_nReadPos, stream.m_nDataSize);
        stream.m_nReadPos = 0;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(lines.count(kIdError), 1u) << lines.text();
    EXPECT_LE(lines.count(kIdError), 1u + static_cast<size_t>(seconds.count())) << lines.text();
    EXPECT_EQ(log, (Log{"1:note 5 @1", "1:note 5 @1", "1:note 5 @1"}));
}

TEST_F(DispatchTable, DeleteKeepsSlotZeroAndIgnoresWhatIsNotThere) {
    fill(3);
    EXPECT_FALSE(table.deleteCmdDispaths(0));
    EXPECT_NE(table.getDispath(0), nullptr);
    EXPECT_FALSE(table.deleteCmdDispaths(3));
    EXPECT_FALSE(table.deleteCmdDispaths(-1));
    EXPECT_TRUE(table.deleteCmdDispaths(2));
    EXPECT_FALSE(table.deleteCmdDispaths(2));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(table.getDispathCount(), 3);

    table.reset();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(table.getDispathCount(), 1);
}

TEST_F(DispatchTable, TableDeletesItsDispatchersWithItself) {
    int gone = 0;
    {
        JCCmdDispathManager owner;
        for (int id : {1, 4})
            owner.pushCmdDispaths(id, std::make_unique<RecordingDispatch>(id, log, &owner, &gone));
    }
    EXPECT_EQ(gone, 2);
}

TEST_F(DispatchTable, LostDeviceLoopUsesTheLostVariantAndItsMessage) {
    fill(2);
    putWords(stream, {1, 0, 3});
    putWords(stream, {9});
    omsa_test::LogCapture captured;
    table.dispatchRenderCmdWhenLostedDevice(stream, 1);
    const std::string err = captured.text();
    EXPECT_EQ(log, (Log{"1:lost", "1:note 3 @1"}));
    EXPECT_EQ(countOf(err, "JCCmdDispathManager::dispatchRenderCmdWhenLostedDevice id error"), 1) << err;
}

TEST_F(DispatchTable, NothingIsReadBeyondTheWritePosition) {
    // A stream whose storage ends exactly where its data ends: the id word of an empty
    // slot and two stray bytes. Reading a whole word at the stray bytes would overrun it.
    table.pushCmdDispaths(1, nullptr);
    JCMemClass tight(6, 0);
    putWords(tight, {1});
    const char stray[2] = {1, 2};
    tight.append(stray, 2);
    ASSERT_EQ(tight.m_nBufSize, tight.m_nDataSize);
    table.dispatchRenderCmd(tight, 1);
    EXPECT_EQ(tight.m_nReadPos, 4u);
}

}  // namespace OMSA_UNITY_ID
