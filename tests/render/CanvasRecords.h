#pragma once
// Writes canvas command records as a script writes them into its shared area: 32-bit
// words, texts as a count and their bytes padded to 4, into an aligned stream.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/JCMemClass.h"

namespace omsa_test {

class CanvasRecords {
public:
    CanvasRecords() { stream.setAlign(true); }

    // One word, an int or a float.
    CanvasRecords& i(int32_t v) {
        stream.append(&v, 4);
        return *this;
    }
    CanvasRecords& f(float v) {
        stream.append(&v, 4);
        return *this;
    }
    CanvasRecords& fs(std::initializer_list<float> vs) {
        for (float v : vs) f(v);
        return *this;
    }
    // A command of dispatcher id: the id word (when withId) and the command word.
    CanvasRecords& cmd(int32_t command, int32_t id = -1) {
        if (id >= 0) i(id);
        return i(command);
    }
    // A text with its terminating zero counted.
    CanvasRecords& text(const std::string& t) {
        i(static_cast<int32_t>(t.size() + 1));
        stream.append(t.c_str(), static_cast<int>(t.size() + 1));
        return *this;
    }
    // Bytes counted as they are, with no terminator.
    CanvasRecords& bytes(const std::string& t) {
        i(static_cast<int32_t>(t.size()));
        stream.append(t.data(), static_cast<int>(t.size()));
        return *this;
    }

    omsa::JCMemClass stream{1024, 1024};
};

}  // namespace omsa_test
