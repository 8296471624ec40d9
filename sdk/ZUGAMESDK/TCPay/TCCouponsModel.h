#pragma once
// One voucher of the server's list, every field a text: a number the server sends
// becomes its decimal text ("coupon_money" 5 is "5"), an absent key the empty text.
#include <nlohmann/json.hpp>

#include <string>

class TCCouponsModel {
public:
    explicit TCCouponsModel(const nlohmann::json& dictionary);

    std::string gamename;      // the game the voucher belongs to
    std::string cid;           // the voucher's id, sent back when paying
    std::string coupon_name;   // its name
    std::string pay_money;     // the least order amount, yuan
    std::string coupon_money;  // the amount off, yuan
    std::string av_time;       // validity text
    std::string av;            // "1" when it can be used for this order
    std::string gid;           // the game id; 0 for a voucher valid for every game
};
