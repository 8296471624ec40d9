#pragma once
// A table that ties uniform names of the shaders to places in a block of values: each
// entry gives the byte offset of its value in the block, a type code, an element count
// and the value's byte size. The shader linker looks uniforms up here by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace omsa {

class JCNamedData {
public:
    // Type codes of the values used by the engine's tables (getSize has them all).
    enum type : int16_t {
        kFloat = 7,
        kFloat2 = 9,
        kFloat3 = 10,
        kFloat4 = 11,
        kMatrix4 = 14,
    };

    struct dataDesc {
        uint16_t m_nNameOffset = 0xFFFF;  // into the name pool; 0xFFFF: no name
        uint16_t m_nDataOffset = 0;
        uint16_t m_nType = 0;
        uint16_t m_nCount = 0;
        uint32_t m_nSize = 0;
    };

    JCNamedData() = default;
    virtual ~JCNamedData();
    JCNamedData(const JCNamedData&) = delete;
    JCNamedData& operator=(const JCNamedData&) = delete;

    // Adds an entry, or overwrites the offset, type and count of the entry of that name
    // (telling so on standard output). Its size is getSize(type, count) for a type other
    // than 0, else size.
    JCNamedData& add(const char* name, short dataOffset, short type, short count, unsigned size);
    // The index of the first named entry called name, or -1.
    int get(const char* name) const;
    // Bytes of count elements of the type code; 0 for an unknown code.
    static int getSize(int type, int count);

    int size() const { return static_cast<int>(m_vDescs.size()); }
    const dataDesc& at(int index) const { return *m_vDescs[static_cast<size_t>(index)]; }
    // The entry's name, or null for an entry without one.
    const char* nameOf(int index) const;

    std::string m_sName;

private:
    std::vector<std::unique_ptr<dataDesc>> m_vDescs;
    // The entries' names back to back, each followed by a zero byte.
    std::vector<char> m_vNamePool;
};

}  // namespace omsa
