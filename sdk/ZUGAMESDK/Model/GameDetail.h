#pragma once
// The game's details (inside "data"). Values are kept as they arrive (a number stays a number);
// an absent key leaves its field null.
#include <memory>

#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

class GameDetail : public TCBaseResponse {
public:
    static std::shared_ptr<GameDetail> responseWithDic(const nlohmann::json& dic);
    nlohmann::json iconURL;
    nlohmann::json desc;
    nlohmann::json downLoadURL;
    nlohmann::json gameName;
};
