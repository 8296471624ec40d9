#pragma once
// One sub-account of a platform account, from a dictionary of a reply's "data": its id
// (a number; null when absent), the name shown, the user name, the sign and the login
// time reported to the game (texts; a number arrives as its text, absent as null), and
// whether it was used last (a boolean, a number or a text, read as a boolean). Main thread.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCSubViewModel {
public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<TCSubViewModel> modelWithDic(const nlohmann::json& dic);
    // The models of the dictionaries of an array (anything else gives none).
    static std::vector<std::shared_ptr<TCSubViewModel>> modelsWithArray(const nlohmann::json& array);

    nlohmann::json xiaohao_id;
    Text nickname;
    Text username;
    Text sign;
    Text login_time;
    nlohmann::json lasttime;  // as it arrived
    // lasttime read as a boolean.
    bool isLast() const;
};
