/*
 * Defines the process-wide root paths, empty until set, and the join for them.
 */
#include "brenn/JCProcessPaths.h"

std::string gRedistPath;
std::string gResourcePath;
std::string gAssetRootPath;

std::string joinPath(const std::string& dir, const std::string& name) {
    const bool dirSlash = !dir.empty() && dir.back() == '/';
    const bool nameSlash = !name.empty() && name.front() == '/';
    if (dirSlash && nameSlash) return dir + name.substr(1);
    if (dirSlash || nameSlash) return dir + name;
    // An empty dir also gets the slash: joined with "b" it gives "/b".
    return dir + "/" + name;
}
