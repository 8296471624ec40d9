#pragma once
#include <string>

namespace omsa {

// A read-only source of named files over one directory (the application bundle, a
// package of cached assets).
class JCFileSource {
public:
    // Asked for the block that receives a file: given the file's length and the user
    // data, returns where to put the bytes, or null to refuse.
    using AllocFunc = char* (*)(int length, void* userData);

    virtual ~JCFileSource() = default;
    virtual bool isFileExist(const char* name) = 0;
    // The file's size, 0 when it cannot be opened.
    virtual int getFileSize(const char* name) = 0;
    // Reads the whole file into the block that alloc returns; length receives its size.
    virtual bool loadFileContent(const char* name, AllocFunc alloc, void* userData, int& length) = 0;
    // Reads the whole file into a new NUL-terminated block (length + 1 bytes) that the
    // caller frees with delete[]; length does not count the NUL.
    virtual bool loadFileContent(const char* name, char*& data, int& length) = 0;
    // Where the file of that name is looked for, for the log line that says it is
    // missing: its path; empty for a name the source refuses.
    virtual std::string pathOf(const char* name) const { return name != nullptr ? name : ""; }
};

}  // namespace omsa
