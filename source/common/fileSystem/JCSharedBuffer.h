#pragma once
#include <memory>

namespace omsa {

// A byte block shared by reference counting: every holder of a copy keeps the bytes
// alive. Loaders replace the block and set the length.
struct JCSharedBuffer {
    std::shared_ptr<char[]> m_pPtr;
    int m_nLen = 0;

    // Replaces the block with a fresh one of n bytes (earlier holders keep theirs).
    char* create(int n) {
        m_pPtr.reset(new char[n > 0 ? n : 1]);
        m_nLen = n;
        return m_pPtr.get();
    }
    void reset() {
        m_pPtr.reset();
        m_nLen = 0;
    }
};

}  // namespace omsa
