#include "brenn/JCProcessPaths.h"

std::string gRedistPath;
std::string gResourcePath;
std::string gAssetRootPath;
