#pragma once
// The process paths, set by the platform host before it builds the engine object. The
// writable and resource roots end in '/'; paths under them are made with joinPath.
#include <string>

// dir and name with exactly one '/' between them, whether or not dir ends in one.
std::string joinPath(const std::string& dir, const std::string& name);

// The writable root; the app cache and local storage live under it.
extern std::string gRedistPath;
// The resource root: the root of the asset file source (the application bundle).
extern std::string gResourcePath;
// The asset root: the root of the cache directories that ship with the application.
extern std::string gAssetRootPath;
