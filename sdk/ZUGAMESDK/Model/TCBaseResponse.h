#pragma once
// The base of the platform's reply models: a status and a message. The base's own
// responseWithDic ignores the dictionary; each model fills its fields from its envelope.
#include <nlohmann/json.hpp>

#include <memory>

class TCBaseResponse {
public:
    virtual ~TCBaseResponse() = default;
    static std::shared_ptr<TCBaseResponse> responseWithDic(const nlohmann::json& dic);

    nlohmann::json code;
    nlohmann::json mesage;
};
