/*
 * Finds and reads whole files under one root directory. Each call builds a path with pathOf, opens
 * it through openSized and closes it again before returning, so no file stays open between calls.
 * A refused name becomes an empty path, which openSized turns into null, so callers see it just as
 * they see a missing file. The size measured at opening decides how many bytes the read must
 * deliver.
 */
#include "common/fileSystem/JCIosFileSource.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "common/util/Log.h"

namespace omsa {

namespace {

// Opens a regular file for reading and gives its size; null for anything else.
FILE* openSized(const std::string& path, long& size) {
    if (path.empty()) return nullptr;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return nullptr;
    struct stat st {};
    // fopen can succeed on a directory, hence the regular-file test. The limit of 2^31 - 2 keeps
    // the size, and the size plus a final NUL, within an int.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFE) {
        std::fclose(fp);
        return nullptr;
    }
    size = static_cast<long>(st.st_size);
    return fp;
}

}  // namespace

bool JCIosFileSource::isSafeName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/') return false;
    // Look at every path segment; ".." anywhere could climb out of the root.
    const char* seg = name;
    while (true) {
        const char* end = std::strchr(seg, '/');
        const size_t len = end ? static_cast<size_t>(end - seg) : std::strlen(seg);
        // Only a whole segment of two dots is refused: "a/../b" fails at its second segment, while
        // "a..b" passes.
        if (len == 2 && seg[0] == '.' && seg[1] == '.') return false;
        if (!end) return true;
        seg = end + 1;
    }
}

std::string JCIosFileSource::pathOf(const char* name) const {
    if (!isSafeName(name)) return std::string();
    return !m_strRoot.empty() && m_strRoot.back() == '/' ? m_strRoot + name : m_strRoot + "/" + name;
}

bool JCIosFileSource::isFileExist(const char* name) {
    long size = 0;
    FILE* fp = openSized(pathOf(name), size);
    if (fp == nullptr) return false;
    std::fclose(fp);
    return true;
}

int JCIosFileSource::getFileSize(const char* name) {
    long size = 0;
    FILE* fp = openSized(pathOf(name), size);
    if (fp == nullptr) return 0;
    std::fclose(fp);
    return static_cast<int>(size);
}

bool JCIosFileSource::loadFileContent(const char* name, AllocFunc alloc, void* userData, int& length) {
    long size = 0;
    FILE* fp = openSized(pathOf(name), size);
    if (fp == nullptr) return false;
    // Set before the block is asked for, so length holds the file's size even when the call then
    // fails.
    length = static_cast<int>(size);
    char* block = alloc ? alloc(length, userData) : nullptr;
    if (block == nullptr) {
        std::fclose(fp);
        return false;
    }
    const size_t got = std::fread(block, 1, static_cast<size_t>(size), fp);
    std::fclose(fp);
    if (got != static_cast<size_t>(size)) return false;
    LOGI("found the file in the package:%s\n", name);
    return true;
}

bool JCIosFileSource::loadFileContent(const char* name, char*& data, int& length) {
    long size = 0;
    FILE* fp = openSized(pathOf(name), size);
    if (fp == nullptr) return false;
    length = static_cast<int>(size);
    data = new char[static_cast<size_t>(size) + 1];
    const size_t got = std::fread(data, 1, static_cast<size_t>(size), fp);
    std::fclose(fp);
    if (got != static_cast<size_t>(size)) {
        // A null data after a short read makes a caller's delete[] harmless.
        delete[] data;
        data = nullptr;
        return false;
    }
    data[size] = 0;
    LOGI("found the file in the package:%s\n", name);
    return true;
}

}  // namespace omsa
