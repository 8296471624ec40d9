/*
 * Keeps the process's list of system font files and loads the first of them as a table directory
 * over the raw bytes. The list is chosen on first use, under a lock, from what is installed,
 * unless it was set before. createWithFontName checks the directory and notes the tags in file
 * order; copyTable then turns a tag's position back into its record, so the two must agree on that
 * order.
 */
#include "oskit/Font.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace oskit {

namespace {

std::mutex g_kFontLock;
// Empty until the chain is first used or named.
std::vector<std::string> g_vSystemFontFiles;

// Font files store numbers with the high byte first. The casts through unsigned char keep bytes
// from 0x80 up from being sign-extended. The caller must have checked that four bytes exist at
// this position.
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

// A collection starts with "ttcf", its version, the count of faces and their directories'
// offsets; the first face is the one read.
constexpr uint32_t kCollectionTag = 0x74746366u;  // ttcf

// The chain the machine has: the Latin font, the first CJK font installed and the first
// symbol font installed.
std::vector<std::string> chooseChainLocked() {
    // The default file goes in without a look at the disk, so the chain has a front even where no
    // candidate is installed.
    std::vector<std::string> chain{Font::kDefaultSystemFontFile};
    std::error_code ec;
    for (const auto* group : {&Font::fallbackCandidates(), &Font::symbolCandidates()}) {
        for (const std::string& file : *group) {
            if (std::filesystem::is_regular_file(file, ec)) {
                chain.push_back(file);
                break;
            }
        }
    }
    return chain;
}

// Call with g_kFontLock held, and use the reference only while it is held. The list is not empty
// on return, which the calls to front() rely on.
std::vector<std::string>& chainLocked() {
    if (g_vSystemFontFiles.empty()) g_vSystemFontFiles = chooseChainLocked();
    return g_vSystemFontFiles;
}

}  // namespace

const std::vector<std::string>& Font::fallbackCandidates() {
    static const std::vector<std::string> candidates{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
    return candidates;
}

const std::vector<std::string>& Font::symbolCandidates() {
    static const std::vector<std::string> candidates{"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
    return candidates;
}

std::vector<std::string> Font::systemFontFiles() {
    std::lock_guard<std::mutex> hold(g_kFontLock);
    return chainLocked();
}

bool Font::setSystemFontFiles(const std::vector<std::string>& files) {
    // An empty list means "not chosen yet" to chainLocked, so it cannot be stored as a choice.
    if (files.empty()) return false;
    std::lock_guard<std::mutex> hold(g_kFontLock);
    g_vSystemFontFiles = files;
    return true;
}

std::string Font::systemFontFile() {
    std::lock_guard<std::mutex> hold(g_kFontLock);
    return chainLocked().front();
}

void Font::setSystemFontFile(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_kFontLock);
    // Only the first file changes; the chain is chosen beforehand if need be, so the fallbacks
    // stay behind the new one.
    chainLocked().front() = path;
}

std::vector<std::string> Font::splitFileList(const std::string& list) {
    std::vector<std::string> files;
    size_t from = 0;
    // Empty pieces are dropped: "a||b" takes "a" at 0, nothing at 2 and "b" at 3, then from
    // becomes 5, past the size of 4, and the loop ends.
    while (from <= list.size()) {
        size_t bar = list.find('|', from);
        if (bar == std::string::npos) bar = list.size();
        if (bar > from) files.push_back(list.substr(from, bar - from));
        from = bar + 1;
    }
    return files;
}

// The name is ignored: whatever is asked for, the first system font file is loaded. Null when it
// cannot be opened or its directory does not check out.
std::shared_ptr<Font> Font::createWithFontName(const std::string&) {
    std::ifstream in(systemFontFile(), std::ios::binary);
    if (!in) return nullptr;
    std::shared_ptr<Font> font(new Font());
    font->m_sData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string& data = font->m_sData;
    // The first face's offset lies at bytes 12 to 15, hence the four bytes beyond the header size.
    if (data.size() >= kHeaderSize + 4 && readU32(data, 0) == kCollectionTag && readU32(data, 8) > 0) {
        font->m_nDirectory = readU32(data, 12);
    }
    const size_t at = font->m_nDirectory;
    // The order counts: at is compared with the size first so that the subtraction cannot wrap,
    // and the version is read only once a full header is known to fit.
    if (at > data.size() || data.size() - at < kHeaderSize || !isFontVersion(readU32(data, at))) return nullptr;
    const size_t count = readU16(data, at + 4);
    // Ten tables need 12 + 10 * 16 = 172 bytes from the directory's start. With this checked, the
    // record reads here and in copyTable stay inside the data.
    if (at + kHeaderSize + count * kRecordSize > data.size()) return nullptr;
    for (size_t i = 0; i < count; ++i) font->m_vTags.push_back(readU32(data, at + kHeaderSize + i * kRecordSize));
    return font;
}

bool Font::copyTable(uint32_t tag, std::string& bytes) const {
    for (size_t i = 0; i < m_vTags.size(); ++i) {
        if (m_vTags[i] != tag) continue;
        const size_t record = m_nDirectory + kHeaderSize + i * kRecordSize;
        const uint64_t offset = readU32(m_sData, record + 8);
        const uint64_t length = readU32(m_sData, record + 12);
        // Offsets count from the start of the file, not from the directory. The sum is taken in 64
        // bits, as 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass. On false, bytes is left as
        // it was.
        if (offset + length > m_sData.size()) return false;
        bytes.assign(m_sData, static_cast<size_t>(offset), static_cast<size_t>(length));
        return true;
    }
    return false;
}

}  // namespace oskit
