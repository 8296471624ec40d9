#pragma once
#include <string>

#include "common/fileSystem/JCFileSource.h"

namespace omsa {

// The file source over a directory of the application bundle: name resolves to
// root + "/" + name. Names come from scripts too, so a name that could reach outside
// the bundle (empty, absolute, or with a ".." part) finds no file.
class JCIosFileSource : public JCFileSource {
public:
    JCIosFileSource() = default;
    explicit JCIosFileSource(std::string root) : m_strRoot(std::move(root)) {}

    bool isFileExist(const char* name) override;
    int getFileSize(const char* name) override;
    bool loadFileContent(const char* name, AllocFunc alloc, void* userData, int& length) override;
    bool loadFileContent(const char* name, char*& data, int& length) override;
    // root + "/" + name (one slash between them when the root ends in one); empty for a
    // name that isSafeName refuses.
    std::string pathOf(const char* name) const override;

    std::string m_strRoot;

    // True for a relative name with no ".." part: one that stays inside the root.
    static bool isSafeName(const char* name);
};

}  // namespace omsa
