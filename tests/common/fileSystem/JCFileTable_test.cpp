/*
 * Checks how a table of hexadecimal id and checksum pairs is parsed from text and how lookups
 * answer. Entries come in through initByString or one at a time through _addFile, and are read
 * back with find, which sets its output to 0 on a miss.
 */
#include "common/fileSystem/JCFileTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace OMSA_UNITY_ID {

using omsa::JCFileTable;

TEST(JCFileTable, ParsesFileTableText) {
    using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
    struct {
        const char* name;
        const char* text;
        // Counts the pairs read, not the entries kept: "A 1\nA 2\n" gives 2 although only the
        // first is stored.
        int count;
        Pairs present;
    } cases[] = {
        {"odd token count adds nothing", "1 2 3", 0, {}},
        {"CR LF and LF lines", "1a2b3c4d 5e6f7081\r\nff000001 2\n", 2, {{0x1a2b3c4d, 0x5e6f7081}, {0xff000001, 2}}},
        {"first checksum of an id stays", "A 1\nA 2\n", 2, {{0xA, 1}}},
        {"a tab does not end a token", "A\t1 2", 1, {{0xA, 2}}},
        {"nine digits keep the low 32 bits", "123456789 0x10", 1, {{0x23456789, 0x10}}},
        {"a token without digits reads as 0", "zz 5", 1, {{0, 5}}},
        {"empty text", "", 0, {}},
    };
    for (const auto& c : cases) {
        JCFileTable table;
        EXPECT_EQ(table.initByString(c.text), c.count) << c.name;
        for (const auto& [id, sum] : c.present) {
            // No row expects 99, so a find that left its output unset would show.
            uint32_t found = 99;
            EXPECT_TRUE(table.find(id, found)) << c.name;
            EXPECT_EQ(found, sum) << c.name;
        }
    }
    JCFileTable odd;
    odd.initByString("1 2 3");
    uint32_t sum = 99;
    EXPECT_FALSE(odd.find(1, sum));
    EXPECT_EQ(sum, 0u);
}

TEST(JCFileTable, IdsSharingATopByteAreKeptApart) {
    JCFileTable table;
    for (uint32_t i = 0; i < 100; ++i) table._addFile(0x7F000000u + i, i * 3);
    table._addFile(0x7F000005u, 12345);  // ignored: already present
    for (uint32_t i = 0; i < 100; ++i) {
        uint32_t sum = 0;
        ASSERT_TRUE(table.find(0x7F000000u + i, sum));
        EXPECT_EQ(sum, i * 3);
    }
    uint32_t sum = 7;
    // Shares its low three bytes with the stored 0x7F000005 and differs only in the top byte, so a
    // match on the low part alone would be caught.
    EXPECT_FALSE(table.find(0x80000005u, sum));
    EXPECT_EQ(sum, 0u);
}

}  // namespace OMSA_UNITY_ID
