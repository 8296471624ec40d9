#include "common/fileSystem/JCFileSystem.h"

#include <cstdio>
#include <cstring>

#include "common/fileSystem/JCCachedFileSys.h"

namespace omsa {

namespace {

// A file that cannot be created or written is the error -6, offered to the installed hook.
bool createFileFailed() {
    int code = -6;
    if (global_onCreateFileError) global_onCreateFileError(&code);
    return false;
}

}  // namespace

bool readFileSync(const char* path, JCBuffer& buf, int addNul) {
    if (path == nullptr) return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    const long extra = addNul != 0 ? 1 : 0;
    // A size the buffer cannot hold (or a directory's odd seek result) is a failed read.
    if (size < 0 || size > JCBuffer::kMaxLength - extra || std::fseek(file, 0, SEEK_SET) != 0 ||
        !buf.create(static_cast<int>(size + extra))) {
        std::fclose(file);
        return false;
    }
    size_t got = std::fread(buf.m_pPtr, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    if (got != static_cast<size_t>(size)) {
        buf.free();
        return false;
    }
    if (extra != 0) buf.m_pPtr[size] = 0;
    return true;
}

std::string readFileSync1(const char* path, const char* /*encoding*/) {
    JCBuffer buf;
    if (!readFileSync(path, buf, 1)) return std::string();
    return std::string(buf.m_pPtr);
}

bool writeFileSync1(const char* path, char* data, int n, int /*unused*/) {
    if (path == nullptr || std::strlen(path) < 2) return false;
    if (n < 0 || (data == nullptr && n > 0)) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return createFileFailed();
    size_t put = n > 0 ? std::fwrite(data, 1, static_cast<size_t>(n), file) : 0;
    if (put != static_cast<size_t>(n)) {
        std::fclose(file);
        return createFileFailed();
    }
    // Buffered bytes that the flush cannot write are a short write too.
    bool flushed = std::fflush(file) == 0;
    bool closed = std::fclose(file) == 0;
    if (flushed && closed) return true;
    return createFileFailed();
}

bool writeFileSync(const char* path, JCBuffer& buf, int unused) {
    return writeFileSync1(path, buf.m_pPtr, buf.length(), unused);
}

}  // namespace omsa
