#pragma once
// One game of the reservation lists, from a reply's dictionary: "id" and "downloadnum"
// kept as sent, the texts "pic1", "welfare", "booking", "box_discount", "gamesize" and
// "gamename", and "fuli", the welfare tags. Main thread.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TCSuOrderModel {
public:
    static std::shared_ptr<TCSuOrderModel> fromJSON(const nlohmann::json& dict);

    nlohmann::json gid;
    std::string pic1;
    std::string welfare;
    std::string booking;
    std::string box_discount;
    nlohmann::json downloadnum;
    std::string gamesize;
    std::string gamename;
    std::vector<std::string> fuli;
};
