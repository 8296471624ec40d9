#pragma once
// One sub-account of the player's for this game, from a dictionary of the list reply's
// "c": its role, zone and level, its nickname and user name (texts: a number shows as
// its text, an absent or null value as ""), whether it was played last ("lasttime", read
// as a boolean), and whether its row is unfolded (local, folded when made). Main thread.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TCSuSubNameModel {
public:
    static std::shared_ptr<TCSuSubNameModel> fromJSON(const nlohmann::json& dict);
    // The models of the dictionaries of an array (anything else gives none).
    static std::vector<std::shared_ptr<TCSuSubNameModel>> modelsWithArray(const nlohmann::json& array);

    bool isShow = false;
    std::string rolename;
    std::string zonename;
    std::string rolelevel;
    nlohmann::json lasttime;  // as it arrived
    std::string nickname;
    std::string username;

    // lasttime read as a boolean (true, a number not 0, or a text such as "1" or "yes").
    bool isLast() const;
};
