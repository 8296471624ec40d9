#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace omsa {

// The expected checksum of every file id, read from "filetable.txt" text: hexadecimal
// tokens in pairs (id, checksum) separated by spaces, CR or LF. Ids are bucketed by
// their top byte; an id is kept once, with its first checksum. No lock of its own.
class JCFileTable {
public:
    JCFileTable() = default;

    // Adds the pairs of the text; returns how many were read (duplicates included), or
    // 0 without adding anything when the number of tokens is odd.
    int initByString(const char* text);
    void _addFile(uint32_t id, uint32_t chksum);
    // The stored checksum, or false with chksum 0.
    bool find(uint32_t id, uint32_t& chksum) const;

private:
    std::array<std::vector<std::pair<uint32_t, uint32_t>>, 256> m_buckets;
};

}  // namespace omsa
