#include "common/fileSystem/JCFileTable.h"

#include <cstdlib>
#include <string>

namespace omsa {

namespace {
bool isSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }
}  // namespace

int JCFileTable::initByString(const char* text) {
    if (text == nullptr) return 0;
    std::vector<uint32_t> values;
    values.reserve(1024);
    std::string token;
    const char* p = text;
    while (*p) {
        while (*p && isSeparator(*p)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !isSeparator(*p)) ++p;
        token.assign(start, p);
        // strtoul's rules within the token: leading blanks, a sign and "0x" are taken,
        // reading stops at the first non-digit; only the low 32 bits are kept.
        values.push_back(static_cast<uint32_t>(std::strtoul(token.c_str(), nullptr, 16)));
    }
    if (values.size() % 2 != 0) return 0;
    for (size_t i = 0; i < values.size(); i += 2) _addFile(values[i], values[i + 1]);
    return static_cast<int>(values.size() / 2);
}

void JCFileTable::_addFile(uint32_t id, uint32_t chksum) {
    auto& bucket = m_buckets[id >> 24];
    for (const auto& entry : bucket)
        if (entry.first == id) return;
    bucket.emplace_back(id, chksum);
}

bool JCFileTable::find(uint32_t id, uint32_t& chksum) const {
    for (const auto& entry : m_buckets[id >> 24]) {
        if (entry.first == id) {
            chksum = entry.second;
            return true;
        }
    }
    chksum = 0;
    return false;
}

}  // namespace omsa
