#pragma once
#include <cstdint>

namespace omsa {

// A raw byte block with a 30-bit length and an ownership bit. Handed by reference to
// every download and file callback; callees that keep the data copy it.
class JCBuffer {
public:
    static constexpr int kMaxLength = (1 << 30) - 1;

    JCBuffer() = default;
    // A new owned block of n bytes.
    explicit JCBuffer(int n);
    // Wraps p without copying; owns it when a or b is set. A length outside 0..2^30-1 is
    // refused: the buffer stays empty and owns nothing, and p is left to the caller.
    JCBuffer(void* p, int n, bool a, bool b);
    ~JCBuffer();
    JCBuffer(const JCBuffer&) = delete;
    JCBuffer& operator=(const JCBuffer&) = delete;

    // Replaces the block with a new owned one of n bytes; false when n is out of range.
    bool create(int n);
    void free();
    // Hands the block over to the caller (to free with delete[]) when the buffer owns it,
    // leaving the buffer empty; null, with the buffer unchanged, when it owns none.
    char* release();

    char* m_pPtr = nullptr;
    int length() const { return static_cast<int>(m_nBits & kLengthMask); }
    bool isOwner() const { return (m_nBits & kOwnerBit) != 0; }

private:
    static constexpr uint32_t kLengthMask = (1u << 30) - 1;
    static constexpr uint32_t kReservedBit = 1u << 30;
    static constexpr uint32_t kOwnerBit = 1u << 31;
    void setLength(int n) { m_nBits = (m_nBits & ~kLengthMask) | (static_cast<uint32_t>(n) & kLengthMask); }
    void setOwner(bool own) { m_nBits = own ? (m_nBits | kOwnerBit) : (m_nBits & ~kOwnerBit); }

    uint32_t m_nBits = 0;
};

}  // namespace omsa
