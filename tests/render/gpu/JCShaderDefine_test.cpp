// Shader define sets: the registry of define names, the mask operations and the define
// text built from them.
#include "render/gpu/JCShaderDefine.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace OMSA_UNITY_ID {

using omsa::JCShaderDefine;

// Every test starts and ends with an empty registry.
class ShaderDefineTest : public testing::Test {
protected:
    // The registry is static and shared by the whole process. Names left behind by another test
    // would add lines to the define text or raise s_nMaxLen.
    void SetUp() override { JCShaderDefine::destory(); }
    void TearDown() override { JCShaderDefine::destory(); }
};

TEST(mylog2, OnlyPowersOfTwoFromTwoToTwoToThe31HaveALog) {
    const struct {
        int64_t value;
        // A result of 0 is ambiguous: it is the true log of 1 and also the answer for values that
        // have none, such as 3, -2 or 1 << 32.
        int log;
    } cases[] = {{0, 0},  {1, 0},          {2, 1},           {3, 0},           {8, 3},
                 {12, 0}, {int64_t{1} << 31, 31}, {int64_t{1} << 32, 0}, {-2, 0}, {int64_t{1} << 62, 0}};
    for (const auto& c : cases) EXPECT_EQ(omsa::mylog2(c.value), c.log) << c.value;
}

TEST_F(ShaderDefineTest, RegisteringRaisesTheHighestBitOnlyForAPowerOfTwo) {
    // 3 is not a power of two and 1 has log 0, so neither moves s_nMaxLen, yet both names are
    // stored under their values.
    JCShaderDefine::registShaderDefine("X", 3);
    JCShaderDefine::registShaderDefine("Y", 1);
    EXPECT_EQ(JCShaderDefine::s_nMaxLen, 0);
    EXPECT_EQ(JCShaderDefine::s_vDefineValues[3], "X");
    JCShaderDefine::registShaderDefine("Z", 16);
    // 16 has raised s_nMaxLen to 4; registering 4, whose log is 2, must not lower it again.
    JCShaderDefine::registShaderDefine("W", 4);
    EXPECT_EQ(JCShaderDefine::s_nMaxLen, 4);
    // Registering a value a second time replaces its name.
    JCShaderDefine::registShaderDefine("Z2", 16);
    EXPECT_EQ(JCShaderDefine::s_vDefineValues[16], "Z2");
    JCShaderDefine::destory();
    EXPECT_TRUE(JCShaderDefine::s_vDefineValues.empty());
    EXPECT_EQ(JCShaderDefine::s_nMaxLen, 0);
}

TEST_F(ShaderDefineTest, TheTextHasOneLinePerNamedSetBitInAscendingOrder) {
    JCShaderDefine::registShaderDefine("EIGHT", 8);
    JCShaderDefine::registShaderDefine("ONE", 1);
    JCShaderDefine::registShaderDefine("TWO", 2);
    // An empty name counts as unnamed: bit 4 is set in the mask below but gives no line.
    JCShaderDefine::registShaderDefine("", 4);
    JCShaderDefine d;
    d.addShaderDefine(0b1111);
    d.calcShaderDefineValue();
    EXPECT_EQ(d.m_sDefineValue, "#define ONE\n#define TWO\n#define EIGHT\n");
    EXPECT_EQ(d.m_bDirty, 0);

    // Without a change the text is not rebuilt, even when the registry changed.
    JCShaderDefine::registShaderDefine("FOUR", 4);
    d.calcShaderDefineValue();
    EXPECT_EQ(d.m_sDefineValue, "#define ONE\n#define TWO\n#define EIGHT\n");
    // Removing a bit marks the set changed, so the next calculation reads the registry afresh: TWO
    // disappears, and FOUR, registered earlier, now shows up.
    d.removeShaderDefine(2);
    d.calcShaderDefineValue();
    EXPECT_EQ(d.m_sDefineValue, "#define ONE\n#define FOUR\n#define EIGHT\n");
}

TEST_F(ShaderDefineTest, BitsAboveTheHighestRegisteredOneAndAbove31GiveNoText) {
    JCShaderDefine::registShaderDefine("LOW", 1);
    // mylog2 gives 0 for 1 << 40, so this name does not raise the highest bit, and its bit in the
    // mask yields no line.
    JCShaderDefine::registShaderDefine("HIGH", int64_t{1} << 40);
    JCShaderDefine d;
    d.addShaderDefine(1 | (int64_t{1} << 40));
    d.calcShaderDefineValue();
    EXPECT_EQ(d.m_sDefineValue, "#define LOW\n");
}

TEST_F(ShaderDefineTest, AMaskWithItsTopBitSetStillNamesItsLowBits) {
    JCShaderDefine::registShaderDefine("LOW", 1);
    JCShaderDefine::registShaderDefine("MID", 2);
    JCShaderDefine d;
    // As an int64_t this mask is negative, so a scan that ran only while the value was positive
    // would produce no text.
    d.addShaderDefine(static_cast<int64_t>(0x8000000000000003ull));
    d.calcShaderDefineValue();
    EXPECT_EQ(d.m_sDefineValue, "#define LOW\n#define MID\n");
}

TEST_F(ShaderDefineTest, MaskOperations) {
    JCShaderDefine d;
    EXPECT_EQ(d.m_nValue, 0);
    EXPECT_EQ(d.m_bDirty, 0);

    // Bits already set change nothing.
    d.m_nValue = 0b01;
    d.addShaderDefine(0b01);
    EXPECT_EQ(d.m_bDirty, 0);
    // A partial overlap is still a change: bit 0 was there already, bit 1 is new.
    d.addShaderDefine(0b11);
    EXPECT_EQ(d.m_nValue, 0b11);
    EXPECT_EQ(d.m_bDirty, 1);

    // Removing bits of which one is missing changes nothing at all.
    d.m_nValue = 0b01;
    d.m_bDirty = 0;
    // Removal is all or nothing: 0b01 & 0b11 is 0b01, not the full 0b11, so even the bit that is
    // present stays.
    d.removeShaderDefine(0b11);
    EXPECT_EQ(d.m_nValue, 0b01);
    EXPECT_EQ(d.m_bDirty, 0);
    d.removeShaderDefine(0b01);
    EXPECT_EQ(d.m_nValue, 0);
    EXPECT_EQ(d.m_bDirty, 1);

    // Appending always marks the set changed.
    JCShaderDefine other;
    other.m_nValue = 0b100;
    d.m_bDirty = 0;
    d.appendShaderDefine(other);
    EXPECT_EQ(d.m_nValue, 0b100);
    EXPECT_EQ(d.m_bDirty, 1);
    d.m_bDirty = 0;
    // The second append adds no new bit and still raises the flag, unlike addShaderDefine with
    // bits already set.
    d.appendShaderDefine(other);
    EXPECT_EQ(d.m_bDirty, 1);
}

}  // namespace OMSA_UNITY_ID
