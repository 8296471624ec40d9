#pragma once
// The role the game would give the publisher's mall; the facade reads none of it.
#include <string>

class ZUGameSDKQ4MallRoleInfo {
public:
    std::string game_area;
    std::string game_area_id;
    std::string game_guid;
    std::string game_role_id;
    std::string game_role_name;
    std::string roleLevel;
    std::string roleCE;
    std::string roleStage;
    std::string roleRechargeAmount;
};
