#pragma once
#include <string>

#include "fileSystem/JCFileSource.h"

namespace omsa {

// The file source over a directory of the application bundle: name resolves to
// root + "/" + name.
class JCIosFileSource : public JCFileSource {
public:
    JCIosFileSource() = default;
    explicit JCIosFileSource(std::string root) : m_strRoot(std::move(root)) {}

    bool isFileExist(const char* name) override;
    int getFileSize(const char* name) override;
    bool loadFileContent(const char* name, AllocFunc alloc, void* userData, int& length) override;
    bool loadFileContent(const char* name, char*& data, int& length) override;

    std::string m_strRoot;

private:
    std::string pathOf(const char* name) const { return m_strRoot + "/" + (name ? name : ""); }
};

}  // namespace omsa
