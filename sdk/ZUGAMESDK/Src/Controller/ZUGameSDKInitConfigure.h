#pragma once
// What the SDK facade is initialised with: the game's app id and the application key
// the publisher gave. The key is a secret: it is never logged.
#include <string>

class ZUGameSDKInitConfigure {
public:
    std::string appId;
    std::string appKey;
};
