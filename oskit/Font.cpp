#include "oskit/Font.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace oskit {

namespace {

std::mutex g_kFontLock;
std::string g_sSystemFontFile = Font::kDefaultSystemFontFile;

uint32_t readU32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

uint16_t readU16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
}

// The directory of a plain font file: its version word and numTables, then 16 bytes per
// table (tag, checksum, offset, length).
constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 16;

bool isFontVersion(uint32_t version) {
    return version == 0x00010000u || version == 0x4F54544Fu /* OTTO */ || version == 0x74727565u /* true */;
}

}  // namespace

std::string Font::systemFontFile() {
    std::lock_guard<std::mutex> hold(g_kFontLock);
    return g_sSystemFontFile;
}

void Font::setSystemFontFile(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_kFontLock);
    g_sSystemFontFile = path;
}

std::shared_ptr<Font> Font::createWithFontName(const std::string&) {
    std::ifstream in(systemFontFile(), std::ios::binary);
    if (!in) return nullptr;
    std::shared_ptr<Font> font(new Font());
    font->m_sData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string& data = font->m_sData;
    if (data.size() < kHeaderSize || !isFontVersion(readU32(data, 0))) return nullptr;
    const size_t count = readU16(data, 4);
    if (kHeaderSize + count * kRecordSize > data.size()) return nullptr;
    for (size_t i = 0; i < count; ++i) font->m_vTags.push_back(readU32(data, kHeaderSize + i * kRecordSize));
    return font;
}

bool Font::copyTable(uint32_t tag, std::string& bytes) const {
    for (size_t i = 0; i < m_vTags.size(); ++i) {
        if (m_vTags[i] != tag) continue;
        const size_t record = kHeaderSize + i * kRecordSize;
        const uint64_t offset = readU32(m_sData, record + 8);
        const uint64_t length = readU32(m_sData, record + 12);
        if (offset + length > m_sData.size()) return false;
        bytes.assign(m_sData, static_cast<size_t>(offset), static_cast<size_t>(length));
        return true;
    }
    return false;
}

}  // namespace oskit
