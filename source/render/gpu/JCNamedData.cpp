/*
 * Keeps a table of value descriptions that are found by name through a linear search, with the
 * first match winning. Names sit together in one character pool and entries hold offsets into it,
 * not pointers, so the pool can grow without breaking earlier entries. Adding looks the name up
 * first, then either rewrites that entry or appends a new one.
 */
#include "render/gpu/JCNamedData.h"

#include <cstdio>
#include <cstring>

namespace omsa {

JCNamedData::~JCNamedData() = default;

const char* JCNamedData::nameOf(int index) const {
    const dataDesc& d = at(index);
    return d.m_nNameOffset == 0xFFFF ? nullptr : &m_vNamePool[d.m_nNameOffset];
}

int JCNamedData::get(const char* name) const {
    if (name == nullptr) return -1;
    for (int i = 0; i < size(); ++i) {
        const char* entry = nameOf(i);
        if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
    }
    return -1;
}

JCNamedData& JCNamedData::add(const char* name, short dataOffset, short type, short count, unsigned size) {
    // A null name is never found, so each unnamed add appends another entry.
    const int existing = get(name);
    dataDesc* d = nullptr;
    if (existing >= 0) {
        std::printf("已经存在这个变量了[%s]! 下面要修改他\n", name);
        d = m_vDescs[static_cast<size_t>(existing)].get();
    } else {
        m_vDescs.push_back(std::make_unique<dataDesc>());
        d = m_vDescs.back().get();
        if (name != nullptr) {
            d->m_nNameOffset = static_cast<uint16_t>(m_vNamePool.size());
            m_vNamePool.insert(m_vNamePool.end(), name, name + std::strlen(name) + 1);
        }
    }
    // The cast keeps the bits, so an offset of 32768 passed as the short -32768 is stored as
    // 32768.
    d->m_nDataOffset = static_cast<uint16_t>(dataOffset);
    d->m_nType = static_cast<uint16_t>(type);
    d->m_nCount = static_cast<uint16_t>(count);
    // Type 10 with count 2 gives 24 bytes whatever size says.
    d->m_nSize = type != 0 ? static_cast<uint32_t>(getSize(type, count)) : size;
    return *this;
}

int JCNamedData::getSize(int type, int count) {
    switch (type) {
        case 1:
        case 2:
            return count;
        case 3:
        case 4:
            return 2 * count;
        case 5:
        case 6:
        case 7:
            return 4 * count;
        case 8:
        case 9:
            return 8 * count;
        case 10:
            return 12 * count;
        case 11:
        case 12:
            return 16 * count;
        case 13:
            return 36 * count;
        case 14:
            return 64 * count;
        case 15:
            return 8;
        default:
            return 0;
    }
}

}  // namespace omsa
