/*
 * Pins down the memory rules of two byte containers. The JCBuffer tests follow a block through
 * lending, owning, freeing and releasing, and watch the pointer, length and owner flag together.
 * The JCMemClass tests append to a growing stream and compare its data size with its capacity,
 * which change by different rules. Growth policy, four-byte alignment and the changed flag are
 * checked through public fields, so a change to any of them shows up here as exact numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/JCBuffer.h"
#include "common/JCMemClass.h"

namespace OMSA_UNITY_ID {

using omsa::JCBuffer;
using omsa::JCMemClass;

// Setting one of the two constructor flags is enough to make the buffer the owner; with both false
// the block stays the caller's to delete.
TEST(JCBuffer, OwnershipDecidesWhoFrees) {
    char* lent = new char[10];
    { JCBuffer b(lent, 10, false, false); EXPECT_FALSE(b.isOwner()); }
    delete[] lent;  // still ours: a double free would be caught by the sanitizer

    { JCBuffer b(new char[10], 10, false, true); EXPECT_TRUE(b.isOwner()); }  // freed by b
    { JCBuffer b(new char[10], 10, true, false); EXPECT_TRUE(b.isOwner()); }

    JCBuffer owned(16);
    EXPECT_EQ(owned.length(), 16);
    EXPECT_TRUE(owned.isOwner());
    owned.free();
    EXPECT_EQ(owned.length(), 0);
    EXPECT_EQ(owned.m_pPtr, nullptr);
    EXPECT_FALSE(owned.isOwner());
}

TEST(JCBuffer, FreeKeepsALentPointerAndCreateForgetsIt) {
    char block[4] = {};
    JCBuffer b(block, 4, false, false);
    b.free();
    // After free() a lent pointer is still set while the length is 0, so a non-null pointer alone
    // does not say that there are bytes to use.
    EXPECT_EQ(b.m_pPtr, block);
    EXPECT_EQ(b.length(), 0);
    EXPECT_TRUE(b.create(8));
    EXPECT_NE(b.m_pPtr, block);
    EXPECT_TRUE(b.isOwner());
    EXPECT_EQ(b.length(), 8);
}

TEST(JCBuffer, ReleaseHandsOverOnlyAnOwnedBlock) {
    char lent[4] = {};
    JCBuffer borrowed(lent, 4, false, false);
    // Releasing a borrowed block gives null and changes nothing, so a caller that gets null must
    // not assume the buffer is now empty.
    EXPECT_EQ(borrowed.release(), nullptr);
    EXPECT_EQ(borrowed.m_pPtr, lent);
    EXPECT_EQ(borrowed.length(), 4);

    JCBuffer owned(16);
    char* const block = owned.m_pPtr;
    char* taken = owned.release();
    EXPECT_EQ(taken, block);
    EXPECT_EQ(owned.m_pPtr, nullptr);
    EXPECT_EQ(owned.length(), 0);
    EXPECT_FALSE(owned.isOwner());
    EXPECT_EQ(owned.release(), nullptr);
    delete[] taken;  // the caller's now; the buffer frees nothing (AddressSanitizer checks)
}

TEST(JCBuffer, LengthsOutsideThirtyBitsAreRefused) {
    char block[4] = {};
    // A length of 2^30 is one past the largest accepted value. The constructor cannot return an
    // error, so refusal shows as a null pointer and length 0; create() reports the same refusal by
    // returning false.
    JCBuffer big(block, 1 << 30, false, false);
    EXPECT_EQ(big.m_pPtr, nullptr);
    EXPECT_EQ(big.length(), 0);
    // The block really has 4 bytes: for a lent block the length is taken on the caller's word.
    JCBuffer largest(block, (1 << 30) - 1, false, false);
    EXPECT_EQ(largest.length(), (1 << 30) - 1);

    JCBuffer b;
    EXPECT_FALSE(b.create(-1));
    EXPECT_FALSE(b.create(1 << 30));
    EXPECT_EQ(b.m_pPtr, nullptr);
    JCBuffer negative(-5);
    EXPECT_EQ(negative.m_pPtr, nullptr);
    EXPECT_EQ(negative.length(), 0);
}

TEST(JCMemClass, AppendGrowsByTheShortfallPlusTheStepOrHalfTheCapacity) {
    struct Case {
        unsigned size, step, initialCapacity;
        int appendBytes;
        unsigned capacityAfter;
    };
    // Initial capacity is size plus step. A growth adds the shortfall and then the larger of the
    // step and half the old capacity: with 116 bytes and step 16, appending 117 is 1 short and
    // half is 58, so the result is 116 + 1 + 58 = 175. Appending 101 to the same stream fits and
    // leaves 116.
    const Case cases[] = {
        {100, 0, 100, 101, 101 + 50},
        {100, 16, 116, 101, 116},
        {100, 16, 116, 117, 117 + 58},
        {0, 8, 0, 3, 11},
        {256000, 256000, 512000, 512010, 512010 + 256000},
        {0, 1u << 20, 0, 1, 1 + (1u << 20)},
        {1u << 16, 1u << 16, 1u << 17, 1, 1u << 17},
    };
    for (const Case& c : cases) {
        JCMemClass m(c.size, c.step);
        EXPECT_EQ(m.m_nExpandStep, c.step);
        EXPECT_EQ(m.m_nBufSize, c.initialCapacity);
        std::vector<char> bytes(static_cast<size_t>(c.appendBytes), 'x');
        m.append(bytes.data(), c.appendBytes);
        EXPECT_EQ(m.m_nBufSize, c.capacityAfter) << "size " << c.size << " step " << c.step;
        EXPECT_EQ(m.m_nDataSize, static_cast<unsigned>(c.appendBytes));
    }
    JCMemClass m(0, 0);
    m.setBufferExpandStep(1 << 20);
    EXPECT_EQ(m.m_nExpandStep, 1u << 20);
    // A negative step is stored as 0. The field is unsigned, so keeping -5 as it is would turn it
    // into a huge step.
    m.setBufferExpandStep(-5);
    EXPECT_EQ(m.m_nExpandStep, 0u);
}

// Many small appends past the capacity copy the block a logarithmic number of times,
// whatever the step, for append and appendEmpty alike.
TEST(JCMemClass, ManyAppendsReallocateLogarithmically) {
    constexpr int kAppends = 20000;
    constexpr double kBytes = kAppends * 8.0;
    const unsigned steps[] = {0, 4, 1024, 59392};
    for (unsigned step : steps) {
        for (bool empty : {false, true}) {
            JCMemClass m(64, step);
            // Eight-byte items are already multiples of four, so alignment adds no padding and the
            // final size stays kAppends * 8.
            m.setAlign(true);
            int growths = 0;
            unsigned capacity = m.m_nBufSize;
            const uint64_t word = 0x0123456789ABCDEFull;
            for (int i = 0; i < kAppends; ++i) {
                if (empty) {
                    std::memcpy(m.appendEmpty(8), &word, 8);
                } else {
                    m.append(&word, 8);
                }
                if (m.m_nBufSize != capacity) ++growths;
                capacity = m.m_nBufSize;
            }
            // The limit below comes from 160000 / 64 = 2500: log(2500) / log(1.5) is about 19.3,
            // so at most 20 growths are allowed. Growing by the step alone would need thousands of
            // them for step 4.
            EXPECT_EQ(m.m_nDataSize, static_cast<unsigned>(kAppends * 8));
            // Each growth multiplies the capacity by at least 1.5.
            EXPECT_LE(growths, static_cast<int>(std::log(kBytes / 64) / std::log(1.5)) + 1)
                << "step " << step << (empty ? " appendEmpty" : " append");
            EXPECT_EQ(std::memcmp(m.m_pBuffer + m.m_nDataSize - 8, &word, 8), 0);
        }
    }
}

TEST(JCMemClass, AlignedAppendsAdvanceByMultiplesOfFourAndZeroThePadding) {
    const std::pair<int, unsigned> cases[] = {{5, 8}, {8, 8}, {1, 4}, {0, 0}, {3, 4}};
    for (auto [n, advance] : cases) {
        JCMemClass aligned(64, 0);
        // The fill makes the padding check meaningful: without it, zeros behind the data could
        // simply have been there before the append.
        std::memset(aligned.m_pBuffer, 0xAB, aligned.m_nBufSize);
        aligned.setAlign(true);
        std::vector<char> bytes(static_cast<size_t>(n), 'z');
        aligned.append(bytes.data(), n);
        EXPECT_EQ(aligned.m_nDataSize, advance) << n;
        for (unsigned i = static_cast<unsigned>(n); i < advance; ++i) EXPECT_EQ(aligned.m_pBuffer[i], 0) << i;

        JCMemClass plain(64, 0);
        plain.append(bytes.data(), n);
        EXPECT_EQ(plain.m_nDataSize, static_cast<unsigned>(n));
    }
}

TEST(JCMemClass, ReadBackAcrossGrowth) {
    JCMemClass m(8, 4);
    m.setAlign(true);
    for (int i = 0; i < 100; ++i) m.append(&i, sizeof i);
    const char tail[] = "abc";
    m.append(tail, 3);
    // The hundred ints take 400 bytes and the three-byte tail is rounded up to 4. With a starting
    // capacity of 12 the stream has to move several times on the way.
    ASSERT_EQ(m.m_nDataSize, 404u);
    for (int i = 0; i < 100; ++i) {
        int v;
        std::memcpy(&v, m.m_pBuffer + i * 4, 4);
        EXPECT_EQ(v, i);
    }
    EXPECT_EQ(std::memcmp(m.m_pBuffer + 400, "abc\0", 4), 0);
}

TEST(JCMemClass, NoOpsLeaveTheStreamAlone) {
    JCMemClass m(32, 8);
    // Clears the flags first, so that isChanged() below reports only what the calls in this test
    // did.
    m.m_nFlags = 0;
    m.append(nullptr, 4);
    EXPECT_EQ(m.m_nDataSize, 0u);
    EXPECT_FALSE(m.isChanged());
    m.expand(0);
    m.expand(-3);
    // Capacity is 32 + 8 = 40. Asking for less, or for exactly 40, neither shrinks the block nor
    // marks the stream as changed.
    m.setBufferSize(static_cast<int>(m.m_nBufSize) - 1);
    EXPECT_EQ(m.m_nBufSize, 40u);
    EXPECT_FALSE(m.isChanged());
    m.setBufferSize(static_cast<int>(m.m_nBufSize));
    EXPECT_EQ(m.m_nBufSize, 40u);
    EXPECT_FALSE(m.isChanged());
    // Only the step is added here, 40 + 1 + 8 = 49; the half-capacity rule of append, which would
    // add 20, does not apply to setBufferSize.
    m.setBufferSize(41);  // one byte short: grows by the shortfall plus the step
    EXPECT_EQ(m.m_nBufSize, 49u);
    EXPECT_TRUE(m.isChanged());
}

TEST(JCMemClass, AppendEmptyReservesUnroundedBytes) {
    JCMemClass m(0, 16);
    m.setAlign(true);
    // Even with alignment on, the size advances by 5, not 8, and the capacity becomes 5 + 16 = 21.
    // The caller fills the returned space itself.
    char* p = m.appendEmpty(5);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "hello", 5);
    EXPECT_EQ(m.m_nDataSize, 5u);
    EXPECT_EQ(m.m_nBufSize, 21u);
    EXPECT_EQ(std::memcmp(m.m_pBuffer, "hello", 5), 0);
}

}  // namespace OMSA_UNITY_ID
