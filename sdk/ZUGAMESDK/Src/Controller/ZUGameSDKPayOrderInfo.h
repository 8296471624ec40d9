#pragma once
// An order as the SDK facade takes it: texts empty and numbers 0 when the game did not
// give them.
#include <string>

#include "oskit/ClassRegistry.h"

class ZUGameSDKPayOrderInfo {
public:
    std::string goodsID;
    std::string productName;
    std::string cpOrderID;
    long count = 0;
    std::string amount;
    std::string productDesc;
    std::string callbackUrl;
    std::string extrasParams;
    double price = 0;
    std::string quantifier;
    std::string remarkInfo;

    // Fills the eleven order properties from a JSON object; anything else leaves them
    // empty.
    void fill(const oskit::Value& json);
    // For the log: each text property's name and length and the two numbers; no text.
    std::string describe() const;
};
