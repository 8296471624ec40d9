#pragma once
// One voucher, from a reply's dictionary: the game, the validity and expiry texts, the
// amount off, the minimum payment, the condition, how many are left, whether the player
// has it ("is_get", true as a boolean) and its id. Each value is kept as "%@" shows it:
// a number as sent, an absent or null value as "". Main thread.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class TCSuCouponModel {
public:
    static std::shared_ptr<TCSuCouponModel> fromJSON(const nlohmann::json& dict);

    std::string gamename;
    std::string time;
    std::string cid;
    std::string coupon_money;
    std::string pay_money;
    std::string is_get;
    std::string end_time;
    std::string condition;
    std::string remain_counts;

    bool isGot() const;
};
