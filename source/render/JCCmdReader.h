#pragma once
// How every render command stream is described and read.
//
// A stream's commands are declared once, as an X-macro list X(id, name, args) in the
// stream's own header. `args` names the words after the command word, in order, as
// space-separated `<type>[count]:<name>` tokens:
//   i int32   u uint32 (a colour word)   f float   h uint64 (8 bytes)   l int64 (8 bytes)
//   t a counted text: an int32 byte count n and n bytes, read up to the first zero byte
//   b counted bytes: an int32 byte count n and n bytes
//   B counted bytes padded to 4 in every stream
//   n an int32 element count of an array further on; F an array of floats, U an array
//     of uint32 words, each as long as the first element count not yet used
// A count repeats the word (`f6:matrix` is six floats). Counted parts are padded to 4 in
// an aligned stream. From that one list the stream's enum, its names, record sizes and
// handler tables are made, and so are the records that tests, benchmarks and fuzzers
// write and the record reference.
//
// JCCmdReader::take checks the record at a stream's read position against its stream,
// the same way for every stream: an unknown command is logged and nothing is consumed; a
// record that cannot be read (a partial command word, a negative count, bytes past the
// end of the buffer) drops the rest of the buffer with one line. A record that can be
// read is consumed before its handler runs, and the handler reads its arguments from the
// reader in order.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/JCMemClass.h"

namespace omsa {

// The bytes of one word of an argument type.
constexpr uint32_t cmdWordBytes(char type) {
    return type == 'h' || type == 'l' ? 8 : (type == 'F' || type == 'U' ? 0 : 4);
}
constexpr bool cmdIsCounted(char type) { return type == 't' || type == 'b' || type == 'B'; }
constexpr bool cmdIsArray(char type) { return type == 'F' || type == 'U'; }

// The fixed bytes of a record, command word and count words included, and whether a
// counted part follows somewhere in it.
struct JCCmdShape {
    uint32_t m_nFixedSize = 4;
    bool m_bCounted = false;
};

// Calls fn(type, count, name) for each token of an argument list.
template <class Fn>
constexpr void cmdForEachArg(std::string_view args, Fn fn) {
    size_t at = 0;
    while (at < args.size()) {
        while (at < args.size() && args[at] == ' ') ++at;
        if (at >= args.size()) break;
        const char type = args[at++];
        uint32_t count = 0;
        while (at < args.size() && args[at] >= '0' && args[at] <= '9') count = count * 10 + (args[at++] - '0');
        if (count == 0) count = 1;
        size_t end = at;
        while (end < args.size() && args[end] != ' ') ++end;
        const std::string_view name = at < end && args[at] == ':' ? args.substr(at + 1, end - at - 1) : "";
        fn(type, count, name);
        at = end;
    }
}

constexpr JCCmdShape cmdShape(std::string_view args) {
    JCCmdShape shape;
    cmdForEachArg(args, [&shape](char type, uint32_t count, std::string_view) {
        shape.m_nFixedSize += cmdWordBytes(type) * count;
        if (cmdIsCounted(type) || cmdIsArray(type)) shape.m_bCounted = true;
    });
    return shape;
}

// Whether an argument list holds only known types.
constexpr bool cmdArgsValid(std::string_view args) {
    bool ok = true;
    cmdForEachArg(args, [&ok](char type, uint32_t, std::string_view name) {
        constexpr std::string_view kTypes = "iufhltbBnFU";
        if (kTypes.find(type) == std::string_view::npos || name.empty()) ok = false;
    });
    return ok;
}

// One command of a stream.
struct JCCmdInfo {
    int32_t m_nId;
    const char* m_sName;
    const char* m_sArgs;
    JCCmdShape m_kShape;
};

// A stream: its commands, indexed by id, and the words its log lines use.
struct JCCmdStream {
    // The stream's name in the record reference.
    const char* m_sName;
    // The function named in log lines, and the word before "command" in them.
    const char* m_sWho;
    const char* m_sKind;
    // The word before "command number" when an unknown command is logged.
    const char* m_sUnknownKind;
    const JCCmdInfo* m_pCmds;
    uint32_t m_nCount;
    // What a stream asks of a record with counted parts beyond its counts: null, or the
    // reason the measured record cannot be used.
    const char* (*m_fCheck)(uint32_t cmd, const char* record) = nullptr;
    // What the line of an unknown command says after the command's number.
    const char* m_sUnknownTail = "";
};

// Whether each command's id is its index, as the handler tables need.
template <size_t N>
constexpr bool cmdIdsInOrder(const JCCmdInfo (&cmds)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (cmds[i].m_nId != static_cast<int32_t>(i) || !cmdArgsValid(cmds[i].m_sArgs)) return false;
    }
    return true;
}

#define OMSA_CMD_INFO(id, name, args) {id, #name, args, ::omsa::cmdShape(args)},

// The bytes counted bytes of n take after their count word.
inline uint32_t cmdPaddedBytes(bool align, uint32_t n) { return align ? (n + 3u) & ~3u : n; }

// Counted bytes inside a record.
struct JCCmdBytes {
    const char* m_pData = nullptr;
    uint32_t m_nSize = 0;
};

class JCCmdReader {
public:
    JCCmdReader() = default;
    // A reader of a record already measured.
    JCCmdReader(const char* record, uint32_t size, bool align) : m_pRecord(record), m_nSize(size), m_bAlign(align) {}

    // Checks the record at the read position against the stream and consumes it. False,
    // with nothing to run, at the end of the buffer, for an unknown command (logged, not
    // consumed) and for a record that cannot be read (logged, the rest of the buffer
    // dropped).
    static bool take(JCMemClass& stream, const JCCmdStream& kind, JCCmdReader& out) {
        if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return false;
        const uint32_t left = stream.m_nDataSize - stream.m_nReadPos;
        if (left < 4) return dropRest(stream, kind, -1, "a partial command word");
        const char* record = stream.m_pBuffer + stream.m_nReadPos;
        uint32_t cmd;
        std::memcpy(&cmd, record, 4);
        if (cmd >= kind.m_nCount) return unknown(kind, cmd);
        const JCCmdShape shape = kind.m_pCmds[cmd].m_kShape;
        uint64_t size = shape.m_nFixedSize;
        if (shape.m_bCounted) {
            const char* why = measure(record, left, kind.m_pCmds[cmd].m_sArgs, stream.isAlign(), size);
            if (why == nullptr && kind.m_fCheck != nullptr) why = kind.m_fCheck(cmd, record);
            if (why != nullptr) return dropRest(stream, kind, static_cast<int>(cmd), why);
        } else if (size > left) {
            return dropRest(stream, kind, static_cast<int>(cmd), "the record runs past the end of the buffer");
        }
        out = JCCmdReader(record, static_cast<uint32_t>(size), stream.isAlign());
        stream.m_nReadPos += static_cast<uint32_t>(size);
        return true;
    }

    // The size of a record with counted parts, or the reason it cannot be read.
    static const char* measure(const char* record, uint32_t left, std::string_view args, bool align, uint64_t& size) {
        const char* why = nullptr;
        uint64_t at = 4;
        // The element counts not yet used by an array.
        int32_t counts[4] = {};
        uint32_t pending = 0, used = 0;
        cmdForEachArg(args, [&](char type, uint32_t count, std::string_view) {
            if (why != nullptr) return;
            for (uint32_t k = 0; k < count && why == nullptr; ++k) {
                if (cmdIsArray(type)) {
                    if (used < pending) at += 4ull * static_cast<uint32_t>(counts[used++]);
                    continue;
                }
                if (!cmdIsCounted(type) && type != 'n') {
                    at += cmdWordBytes(type);
                    continue;
                }
                if (at + 4 > left) {
                    why = "the record runs past the end of the buffer";
                    return;
                }
                int32_t n;
                std::memcpy(&n, record + at, 4);
                if (n < 0) {
                    why = type == 'n' ? "a negative count" : "a negative byte count";
                    return;
                }
                if (type == 'n') {
                    if (pending < 4) counts[pending++] = n;
                    at += 4;
                } else {
                    at += 4 + cmdPaddedBytes(align || type == 'B', static_cast<uint32_t>(n));
                }
            }
        });
        if (why == nullptr && at > left) why = "the record runs past the end of the buffer";
        size = at;
        return why;
    }

    uint32_t cmd() const { return word<uint32_t>(0); }
    const char* record() const { return m_pRecord; }
    uint32_t size() const { return m_nSize; }
    bool isAlign() const { return m_bAlign; }

    int32_t i() { return next<int32_t>(); }
    uint32_t u() { return next<uint32_t>(); }
    float f() { return next<float>(); }
    uint64_t h() { return next<uint64_t>(); }
    int64_t l() { return next<int64_t>(); }
    template <class T, size_t N>
    void read(T (&out)[N]) {
        std::memcpy(out, m_pRecord + m_nAt, sizeof out);
        m_nAt += sizeof out;
    }
    // Counted bytes: the count and where they start.
    JCCmdBytes bytes() {
        const uint32_t n = static_cast<uint32_t>(next<int32_t>());
        const JCCmdBytes out{m_pRecord + m_nAt, n};
        m_nAt += cmdPaddedBytes(m_bAlign, n);
        return out;
    }
    // A counted text, up to its first zero byte and never past its bytes.
    std::string text() {
        const JCCmdBytes b = bytes();
        return std::string(b.m_pData, strnlen(b.m_pData, b.m_nSize));
    }
    // n elements of an array.
    template <class T>
    std::vector<T> array(int32_t n) {
        std::vector<T> out(static_cast<size_t>(n > 0 ? n : 0));
        if (!out.empty()) std::memcpy(out.data(), m_pRecord + m_nAt, out.size() * sizeof(T));
        m_nAt += static_cast<uint32_t>(out.size() * sizeof(T));
        return out;
    }
    // A word at a byte offset from the command word, for records whose handlers read
    // their words out of order.
    template <class T>
    T at(uint32_t offset) const {
        return word<T>(offset);
    }
    // Steps over words without reading them.
    void skip(uint32_t words) { m_nAt += 4 * words; }

private:
    template <class T>
    T word(uint32_t at) const {
        T value;
        std::memcpy(&value, m_pRecord + at, sizeof value);
        return value;
    }
    template <class T>
    T next() {
        const T value = word<T>(m_nAt);
        m_nAt += sizeof(T);
        return value;
    }

    static bool dropRest(JCMemClass& stream, const JCCmdStream& kind, int cmd, const char* why);
    static bool unknown(const JCCmdStream& kind, uint32_t cmd);

    const char* m_pRecord = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nAt = 4;
    bool m_bAlign = false;
};

}  // namespace omsa
