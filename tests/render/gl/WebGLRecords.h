#pragma once
// Writes WebGL command records as a script's encoder does, into a render stream with
// the alignment flag on, and plays a stream through one dispatcher the way the
// dispatcher table does (the table consumes the dispatcher id of every record).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "render/JCICmdDispatch.h"

namespace omsa_test {

class WebGLRecords {
public:
    explicit WebGLRecords(int32_t dispatcher = 1) : m_nDispatcher(dispatcher) { m_kStream.setAlign(true); }

    // A record's dispatcher id and command id; its arguments follow with the calls below.
    WebGLRecords& cmd(int32_t command) { return i(m_nDispatcher).i(command); }
    WebGLRecords& i(int32_t v) { return raw(&v, 4); }
    WebGLRecords& f(float v) { return raw(&v, 4); }
    WebGLRecords& u16(uint16_t a, uint16_t b) {
        const uint16_t v[2] = {a, b};
        return raw(v, 4);
    }
    WebGLRecords& bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        const uint8_t v[4] = {a, b, c, d};
        return raw(v, 4);
    }
    // A byte count and the bytes, padded to 4.
    WebGLRecords& counted(const void* data, int32_t n) {
        i(n);
        if (n > 0) m_kStream.append(data, n);
        return *this;
    }
    // A counted text with its terminating zero.
    WebGLRecords& text(const std::string& s) { return counted(s.c_str(), static_cast<int32_t>(s.size() + 1)); }
    WebGLRecords& floats(const std::vector<float>& v) {
        return counted(v.data(), static_cast<int32_t>(v.size() * sizeof(float)));
    }

    omsa::JCMemClass& stream() { return m_kStream; }

    // Dispatches every record; the read position is left where the dispatch ended.
    void playTo(omsa::JCICmdDispatch& d) {
        omsa::JCMemClass& s = m_kStream;
        while (s.m_nReadPos + 4 <= s.m_nDataSize) {
            s.m_nReadPos += 4;  // the dispatcher id
            d.dispatchRenderCmd(s, 1);
        }
    }

private:
    WebGLRecords& raw(const void* p, int n) {
        m_kStream.append(p, n);
        return *this;
    }

    int32_t m_nDispatcher;
    omsa::JCMemClass m_kStream{4096, 4096};
};

}  // namespace omsa_test
