#pragma once
// What the fuzz targets share. A target is one function, LLVMFuzzerTestOneInput, that
// hands an input of bytes to a parser; libFuzzer (make fuzz) calls it with inputs it
// makes up, StandaloneMain.cpp with the files of the target's stored corpus (make test).
// A target that checks a property of the parser's result fails through check(), which
// aborts, so that both runners report the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/util/Log.h"

namespace omsa_fuzz {

// The engine's log lines are formatted as usual and then dropped: a parser that logs
// every bad byte would otherwise spend the run writing to standard error.
inline void quietLog() {
    static const bool installed = [] {
        omsa::setLogSink([](omsa::LogLevel, std::string_view, bool) {});
        return true;
    }();
    static_cast<void>(installed);
}

// Fails the run when a property of a parser's result does not hold.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// A directory of this process's own under /tmp, made at the first call, for targets
// that hand their input to a reader of files.
inline const std::string& scratchDirectory() {
    static const std::string path = [] {
        char dir[] = "/tmp/omsa_fuzz.XXXXXX";
        check(mkdtemp(dir) != nullptr, "a scratch directory");
        return std::string(dir);
    }();
    return path;
}

// Takes an input apart from its front: numbers and texts in turn. Past the end every
// number is 0 and every text empty.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    uint8_t byte() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }
    bool done() const { return m_nPos >= m_nSize; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
        return v;
    }
    // The bytes up to the next zero byte (which is skipped): a text without zeros.
    std::string part() {
        std::string text;
        while (m_nPos < m_nSize && m_pData[m_nPos] != 0) text.push_back(static_cast<char>(m_pData[m_nPos++]));
        if (m_nPos < m_nSize) ++m_nPos;
        return text;
    }
    // Every byte not taken yet, zeros included.
    std::string rest() {
        std::string text(reinterpret_cast<const char*>(m_pData) + m_nPos, m_nSize - m_nPos);
        m_nPos = m_nSize;
        return text;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

}  // namespace omsa_fuzz
