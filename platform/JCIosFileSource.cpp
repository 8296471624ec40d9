/*
 * Reads files below a root directory for the engine's file source interface. Each query opens the
 * file through openSized, which decides what counts as a file, and closes it before returning, so
 * no handle is kept between calls.
 */
#include "JCIosFileSource.h"

#include <sys/stat.h>

#include <cstdio>

#include "util/Log.h"

namespace omsa {

namespace {

// Opens a regular file for reading and gives its size; null for anything else.
FILE* openSized(const std::string& path, long& size) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return nullptr;
    struct stat st {};
    // The limit keeps the size within int and leaves room for one more byte: 0x7FFFFFFE + 1 is
    // still INT_MAX. Directories and devices are refused.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFE) {
        std::fclose(fp);
        return nullptr;
    }
    size = static_cast<long>(st.st_size);
    return fp;
}

}  // namespace

bool JCIosFileSource::isFileExist(const char* name) {
    long size = 0;
    FILE* fp = openSized(pathOf(name), size);
    if (fp == nullptr) return false;
    std::fclose(fp);
    return true;
}

// 0 stands for both an empty and an absent file; isFileExist tells them apart.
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
    length = static_cast<int>(size);
    // length is set before the allocator sees it. The block stays under the allocator's ownership,
    // even after a short read.
    char* block = alloc ? alloc(length, userData) : nullptr;
    if (block == nullptr) {
        std::fclose(fp);
        return false;
    }
    const size_t got = std::fread(block, 1, static_cast<size_t>(size), fp);
    std::fclose(fp);
    LOGI("found the file in the package:%s\n", name);
    return got == static_cast<size_t>(size);
}

bool JCIosFileSource::loadFileContent(const char* name, char*& data, int& length) {
    long size = 0;
    FILE* fp = openSized(pathOf(name), size);
    if (fp == nullptr) return false;
    length = static_cast<int>(size);
    // The extra byte holds the terminating zero and is not counted in length. On success the
    // caller must free data with delete[].
    data = new char[static_cast<size_t>(size) + 1];
    const size_t got = std::fread(data, 1, static_cast<size_t>(size), fp);
    std::fclose(fp);
    if (got != static_cast<size_t>(size)) {
        delete[] data;
        data = nullptr;
        return false;
    }
    data[size] = 0;
    LOGI("found the file in the package:%s\n", name);
    return true;
}

}  // namespace omsa
