#pragma once
// Writes render command records as the script side writes them: 32-bit words, counted
// texts and bytes, into a stream that is aligned unless asked otherwise. Tests and
// benchmarks write every record through it.
//
// A record begun with a command of a stream's enum (JCPublicCmd::createNode, ...) is
// checked against that stream's command list when the next record begins or the stream
// is taken: a record whose bytes the list does not measure the same way throws
// std::logic_error naming the command, so a layout changed in the list cannot leave a
// writer behind. A record begun with malformed() or a plain number is not checked: that
// is how a test writes a record that is wrong on purpose or an unknown command.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "common/JCMemClass.h"
#include "render/JCCmdReader.h"
#include "render/JCICmdDispatch.h"
#include "render/JCPublicCmd.h"
#include "render/canvas/JCHtml5Cmd.h"
#include "render/graphics/JCGraphicsCmd.h"
#include "render/nodes/JCNode2DCmd.h"
#include "render/particles/JCParticleTemplate2DCmd.h"
#include "render/webgl/JCWebGLCmd.h"

namespace omsa_test {

// The command list of each stream's enum.
inline const omsa::JCCmdStream& cmdStreamOf(omsa::JCPublicCmd) { return omsa::kPublicStream; }
inline const omsa::JCCmdStream& cmdStreamOf(omsa::JCHtml5Cmd) { return omsa::kHtml5RunStream; }
inline const omsa::JCCmdStream& cmdStreamOf(omsa::JCGraphicsCmd) { return omsa::kGraphicsStream; }
inline const omsa::JCCmdStream& cmdStreamOf(omsa::JCNode2DCmd) { return omsa::kNode2DStream; }
inline const omsa::JCCmdStream& cmdStreamOf(omsa::JCParticleTemplate2DCmd) {
    return omsa::kParticleTemplate2DStream;
}
inline const omsa::JCCmdStream& cmdStreamOf(omsa::JCWebGLCmd) { return omsa::kWebGLStream; }

class CmdRecords {
public:
    // Records with no dispatcher id in front take kNoId.
    static constexpr int32_t kNoId = -1;

    // Records go to dispatcher unless a command names another; an aligned stream unless
    // align is false.
    explicit CmdRecords(int32_t dispatcher = kNoId, bool align = true, int capacity = 1024)
        : m_kStream(capacity, capacity), m_nDispatcher(dispatcher) {
        m_kStream.setAlign(align);
    }

    // A listed command addressed to dispatcher id: the id word (unless kNoId) and the
    // command word; its arguments follow with the calls below.
    template <class Cmd>
        requires std::is_enum_v<Cmd>
    CmdRecords& cmd(Cmd command) {
        return cmd(command, m_nDispatcher);
    }
    template <class Cmd>
        requires std::is_enum_v<Cmd>
    CmdRecords& cmd(Cmd command, int32_t id) {
        const uint32_t number = static_cast<uint32_t>(command);
        begin(id, static_cast<int32_t>(number));
        const omsa::JCCmdStream& stream = cmdStreamOf(command);
        m_pOpen = number < stream.m_nCount ? &stream.m_pCmds[number] : nullptr;
        if (m_pOpen == nullptr) throw std::logic_error("CmdRecords: command " + std::to_string(number) + " is not listed");
        return *this;
    }
    // A listed command whose record is wrong on purpose, and any command word: not
    // checked.
    template <class Cmd>
        requires std::is_enum_v<Cmd>
    CmdRecords& malformed(Cmd command, int32_t id) {
        return cmd(static_cast<int32_t>(command), id);
    }
    template <class Cmd>
        requires std::is_enum_v<Cmd>
    CmdRecords& malformed(Cmd command) {
        return cmd(static_cast<int32_t>(command), m_nDispatcher);
    }
    CmdRecords& cmd(int32_t command) { return cmd(command, m_nDispatcher); }
    CmdRecords& cmd(int32_t command, int32_t id) {
        begin(id, command);
        return *this;
    }

    CmdRecords& i(int32_t v) { return raw(&v, 4); }
    CmdRecords& u(uint32_t v) { return raw(&v, 4); }
    CmdRecords& f(float v) { return raw(&v, 4); }
    CmdRecords& h(uint64_t v) { return raw(&v, 8); }
    CmdRecords& fs(std::initializer_list<float> vs) {
        for (float v : vs) f(v);
        return *this;
    }
    CmdRecords& is(std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) i(v);
        return *this;
    }
    // Two 16-bit halves of one word, and four bytes of one word.
    CmdRecords& u16(uint16_t a, uint16_t b) {
        const uint16_t v[2] = {a, b};
        return raw(v, 4);
    }
    CmdRecords& bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        const uint8_t v[4] = {a, b, c, d};
        return raw(v, 4);
    }
    // A byte count and the bytes, padded to 4 on an aligned stream.
    CmdRecords& counted(const void* data, int32_t n) {
        i(n);
        if (n > 0) m_kStream.append(data, n);
        return *this;
    }
    // A text with its terminating zero counted.
    CmdRecords& text(const std::string& t) { return counted(t.c_str(), static_cast<int32_t>(t.size() + 1)); }
    // Bytes counted as they are, with no terminator.
    CmdRecords& bytes(const std::string& t) { return counted(t.data(), static_cast<int32_t>(t.size())); }
    // Floats as counted bytes.
    CmdRecords& floats(const std::vector<float>& v) {
        return counted(v.data(), static_cast<int32_t>(v.size() * sizeof(float)));
    }
    // Bytes with no count word.
    CmdRecords& raw(const void* p, int n) {
        m_kStream.append(p, n);
        return *this;
    }

    // The bytes written so far, a record being written included.
    uint32_t size() const { return m_kStream.m_nDataSize; }
    // The stream, its last record checked.
    omsa::JCMemClass& stream() {
        check();
        return m_kStream;
    }
    // Empties the stream for the next batch.
    void clear() {
        check();
        m_kStream.m_nDataSize = m_kStream.m_nReadPos = 0;
    }

    // Dispatches every record of a stream whose records all carry a dispatcher id, the
    // way the dispatcher table does (it consumes the id word); the read position is left
    // where the dispatch ended.
    void playTo(omsa::JCICmdDispatch& d, int frame = 1) {
        omsa::JCMemClass& s = stream();
        while (s.m_nReadPos + 4 <= s.m_nDataSize) {
            s.m_nReadPos += 4;
            d.dispatchRenderCmd(s, frame);
        }
    }

private:
    void begin(int32_t id, int32_t command) {
        check();
        if (id != kNoId) i(id);
        m_nOpenAt = m_kStream.m_nDataSize;
        i(command);
    }

    // The open record against its command's list entry.
    void check() {
        if (m_pOpen == nullptr) return;
        const omsa::JCCmdInfo& info = *m_pOpen;
        m_pOpen = nullptr;
        const uint32_t written = m_kStream.m_nDataSize - m_nOpenAt;
        uint64_t size = info.m_kShape.m_nFixedSize;
        const char* why = nullptr;
        if (info.m_kShape.m_bCounted) {
            why = omsa::JCCmdReader::measure(m_kStream.m_pBuffer + m_nOpenAt, written, info.m_sArgs,
                                             m_kStream.isAlign(), size);
        }
        if (why == nullptr && size != written) why = "its size differs from the list's";
        if (why != nullptr) {
            throw std::logic_error(std::string("CmdRecords: a ") + info.m_sName + " record of " +
                                   std::to_string(written) + " bytes: " + why);
        }
    }

    omsa::JCMemClass m_kStream;
    const int32_t m_nDispatcher;
    const omsa::JCCmdInfo* m_pOpen = nullptr;
    uint32_t m_nOpenAt = 0;
};

}  // namespace omsa_test
