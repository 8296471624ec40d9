#pragma once
// The process paths, set by the platform host before it builds the engine object. They
// are plain concatenation bases: users append their suffixes unchanged.
#include <string>

// The writable root; the app cache and local storage live under it.
extern std::string gRedistPath;
// The resource root: the root of the asset file source (the application bundle).
extern std::string gResourcePath;
// The asset root: the root of the cache directories that ship with the application.
extern std::string gAssetRootPath;
