#pragma once
// The player's role as the SDK facade takes it: every property a text, empty when the
// game did not give it.
#include <string>

#include "oskit/ClassRegistry.h"

class ZUGameSDKGameRoleInfo {
public:
    std::string serverId;
    std::string serverName;
    std::string gameRoleName;
    std::string gameRoleID;
    std::string gameUserBalance;
    std::string vipLevel;
    std::string gameUserLevel;
    std::string partyName;
    std::string creatTime;
    std::string gameAreaId;
    std::string fightPower;
    std::string profession;
    std::string attach;
    std::string type;

    // Fills the twelve role properties before attach (and, with withType, "type") from a
    // JSON object; anything else leaves them empty.
    void fill(const oskit::Value& json, bool withType);
    // For the log: each property's name and its length, never its value.
    std::string describe() const;
};
