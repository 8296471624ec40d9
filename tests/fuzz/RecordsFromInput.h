#pragma once
// The render stream targets' input: as it is, or, when it starts with "recs", read as a
// program that writes records of one stream by its command list, so that every command
// of the list, a new one too, is reached with records of the right shape.
//
// Program: for each record, one byte picks the command (modulo the command count); each
// word of its arguments takes four bytes; a counted part takes a length byte and that
// many bytes; an element count takes a byte, its array that many words. A record's
// dispatcher id, when the stream carries one, comes first.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "common/JCMemClass.h"
#include "fuzz/FuzzSupport.h"
#include "render/JCCmdReader.h"

namespace omsa_fuzz {

inline void putWord(omsa::JCMemClass& out, uint32_t w) { out.append(&w, 4); }

// Appends 32-bit words to a record stream, as the engine's scripts write them.
inline void putWords(omsa::JCMemClass& out, std::initializer_list<int32_t> words) {
    for (int32_t w : words) out.append(&w, 4);
}

// Appends the input to out, as bytes or as records of kind addressed to dispatcher (none
// when negative).
inline void recordsFromInput(const uint8_t* data, size_t size, const omsa::JCCmdStream& kind, int32_t dispatcher,
                             omsa::JCMemClass& out) {
    constexpr std::string_view kMagic = "recs";
    if (size < kMagic.size() || std::memcmp(data, kMagic.data(), kMagic.size()) != 0) {
        out.append(data, static_cast<int>(size));
        return;
    }
    FuzzInput in(data + kMagic.size(), size - kMagic.size());
    for (size_t left = size; left > 0 && !in.done(); --left) {
        const uint32_t cmd = in.byte() % kind.m_nCount;
        if (dispatcher >= 0) putWord(out, static_cast<uint32_t>(dispatcher));
        putWord(out, cmd);
        uint32_t counts[4] = {};
        uint32_t pending = 0, used = 0;
        omsa::cmdForEachArg(kind.m_pCmds[cmd].m_sArgs, [&](char type, uint32_t count, std::string_view) {
            for (uint32_t k = 0; k < count; ++k) {
                if (omsa::cmdIsArray(type)) {
                    const uint32_t n = used < pending ? counts[used++] : 0;
                    for (uint32_t e = 0; e < n; ++e) putWord(out, in.u32());
                } else if (type == 'n') {
                    const uint32_t n = in.byte() % 64;
                    if (pending < 4) counts[pending++] = n;
                    putWord(out, n);
                } else if (omsa::cmdIsCounted(type)) {
                    const uint32_t n = in.byte();
                    putWord(out, n);
                    char bytes[256];
                    for (uint32_t b = 0; b < n; ++b) bytes[b] = static_cast<char>(in.byte());
                    out.append(bytes, static_cast<int>(n));
                    // Unaligned streams and always-padded parts end on a word too.
                    static constexpr char kZeros[4] = {};
                    if (!out.isAlign() && n % 4 != 0) out.append(kZeros, static_cast<int>(4 - n % 4));
                } else {
                    for (uint32_t w = 0; w < omsa::cmdWordBytes(type) / 4; ++w) putWord(out, in.u32());
                }
            }
        });
    }
}

}  // namespace omsa_fuzz
