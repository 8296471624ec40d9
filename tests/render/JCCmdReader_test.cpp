// The one reader of every render stream: how it measures records with counted parts and
// arrays, and what it logs and drops.
#include "render/JCCmdReader.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCCmdInfo;
using omsa::JCCmdReader;
using omsa::JCCmdStream;
using omsa::JCMemClass;

// An entry's position is its command number, since the tests send that number as a record's first
// word. In the layouts, n:first gives the length of F:one and n:second that of U:two, so array
// lengths follow the order of the counts.
constexpr JCCmdInfo kCmds[] = {
    {0, "words", "i:a f:b", omsa::cmdShape("i:a f:b")},
    {1, "text", "i:a t:text", omsa::cmdShape("i:a t:text")},
    {2, "arrays", "n:first n:second f:x F:one U:two", omsa::cmdShape("n:first n:second f:x F:one U:two")},
    {3, "padded", "B:data", omsa::cmdShape("B:data")},
};
constexpr JCCmdStream kStream{"test", "Test::dispatch", "test", "", kCmds, 4};

// Writes whole 4-byte words, so an aligned stream adds no padding between them.
void put(JCMemClass& s, std::initializer_list<int32_t> words) {
    for (int32_t w : words) s.append(&w, 4);
}

struct MeasureCase {
    const char* name;
    bool align;
    std::vector<int32_t> words;  // the record from its command word
    uint32_t size;               // 0: it cannot be read
    const char* why;
};

class Measure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(Measure, SizesOrDropsTheRecord) {
    const MeasureCase& c = GetParam();
    JCMemClass s(64, 64);
    s.setAlign(c.align);
    for (int32_t w : c.words) s.append(&w, 4);
    put(s, {0x7fffffff});  // a word behind the record, which stays unread
    // Takes the extra word back out of the data. Otherwise WordsCutShort, 8 bytes of a 12-byte
    // record, would borrow it as its missing float and be read.
    if (c.size == 0) s.m_nDataSize -= 4;
    omsa_test::LogCapture log;
    JCCmdReader r;
    const bool taken = JCCmdReader::take(s, kStream, r);
    EXPECT_EQ(taken, c.size != 0);
    if (taken) {
        EXPECT_EQ(r.size(), c.size);
        EXPECT_EQ(s.m_nReadPos, c.size);
        EXPECT_EQ(log.text(), "");
    } else {
        // A malformed record moves the read position to the end, because without a known size the
        // next record cannot be found.
        EXPECT_EQ(s.m_nReadPos, s.m_nDataSize);
        EXPECT_EQ(log.count(std::string("Test::dispatch malformed test command ") + std::to_string(c.words[0]) +
                            ": " + c.why + "; the rest of the buffer is dropped"),
                  1u)
            << log.text();
    }
}

// TextPaddedInAnAlignedStream is command, integer and count, then 5 bytes padded to 8: 12 + 8 =
// 20. AlwaysPaddedInAnUnalignedStream pads 3 bytes to 4 even with alignment off: 8 + 4 = 12.
// ArrayPastTheEnd asks for 9 elements, 16 + 36 = 52 bytes, where only 20 are present.
INSTANTIATE_TEST_SUITE_P(
    Records, Measure,
    ::testing::Values(
        MeasureCase{"Words", true, {0, 1, 2}, 12, ""},
        MeasureCase{"WordsCutShort", true, {0, 1}, 0, "the record runs past the end of the buffer"},
        MeasureCase{"TextPaddedInAnAlignedStream", true, {1, 7, 5, 0x64636261, 0x65}, 20, ""},
        MeasureCase{"NegativeTextCount", true, {1, 7, -1}, 0, "a negative byte count"},
        MeasureCase{"ArraysTakeTheirCountsInOrder", true, {2, 2, 1, 0, 10, 11, 20}, 28, ""},
        MeasureCase{"NegativeElementCount", true, {2, 1, -3, 0, 10}, 0, "a negative count"},
        MeasureCase{"ArrayPastTheEnd", true, {2, 9, 0, 0, 10}, 0, "the record runs past the end of the buffer"},
        MeasureCase{"AlwaysPaddedInAnUnalignedStream", false, {3, 3, 0x636261}, 12, ""}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return info.param.name; });

TEST(CmdReader, AnUnknownCommandIsLoggedAndConsumesNothing) {
    JCMemClass s(64, 64);
    put(s, {4, 0});
    omsa_test::LogCapture log;
    JCCmdReader r;
    EXPECT_FALSE(JCCmdReader::take(s, kStream, r));
    EXPECT_EQ(s.m_nReadPos, 0u);
    EXPECT_EQ(log.count("Test::dispatch Wrong command number!,cmd=4"), 1u) << log.text();
}

TEST(CmdReader, HandsArgumentsOutInOrder) {
    JCMemClass s(64, 64);
    s.setAlign(true);
    float b = 2.5f;
    put(s, {1, -4, 6});
    // The 6 bytes include the literal's own closing zero; text() must stop at the first zero,
    // before the z.
    s.append("abc\0z", 6);
    JCCmdReader r;
    ASSERT_TRUE(JCCmdReader::take(s, kStream, r));
    EXPECT_EQ(r.i(), -4);
    EXPECT_EQ(r.text(), "abc");
    // Both positions go back to 0: the first record left the read position at 20, past the 12
    // bytes of the next one.
    s.m_nDataSize = 0;
    s.m_nReadPos = 0;
    put(s, {0, 9});
    s.append(&b, 4);
    ASSERT_TRUE(JCCmdReader::take(s, kStream, r));
    EXPECT_EQ(r.i(), 9);
    EXPECT_EQ(r.f(), 2.5f);
}

}  // namespace OMSA_UNITY_ID
