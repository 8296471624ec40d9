#pragma once
// The cashier's amount texts and the amounts it sends, by pay way (platform coins and cash
// coupons have their own, the rest are paid in yuan as they are). Amounts are
// decimal texts in yuan; 1 yuan is 10 platform coins. Products with a discount factor
// are exact, rounded up at two decimal places; whole coins and whole yuan to pay are
// rounded up from the exact amount. Any thread.
#include <string>

#include "sdk/ZUGAMESDK/TCPay/TCPayWay.h"

class TCPayMoney {
public:
    // Digits with at most one "." among them, at least one digit.
    static bool isAmount(const std::string& text);
    // amount × factor (the factor written with "%f"), rounded up at two decimal places,
    // without trailing zeros: ("6", 0.5) is "3", ("6.5", 0.9) is "5.85".
    static std::string times(const std::string& amount, double factor);
    // amount − off, rounded up at two decimal places; "0" when below zero.
    static std::string minus(const std::string& amount, const std::string& off);

    // The list price: coins "%.f平台币" of amount × 10, else "%@元" of the amount.
    static std::string listPrice(TCPayWay way, const std::string& amount);
    // The amount to pay: coins "%d平台币" of amount × 10 rounded up, cash coupons "%.f元"
    // of the amount rounded up, else "%@元".
    static std::string toPay(TCPayWay way, const std::string& amount);
    // "（%.1f折）" of factor × 10; empty for a factor of exactly 1.
    static std::string discountText(double factor);
    // "优惠%.f%%" of (1 − factor) × 100.
    static std::string billionText(double factor);
    // The balance a row of that way shows; empty for a way without one.
    static std::string balanceText(TCPayWay way, double ptb, double djq, double xin, double wallet);

    // What an order sends: money (coins "%.2f" of amount × 10, else the amount as it is),
    // realMoney (coins "%d" of amount × 10 rounded up, cash coupons "%.f" rounded up,
    // else as it is) and the discount factor "%.2f".
    static std::string orderMoney(TCPayWay way, const std::string& amount);
    static std::string orderRealMoney(TCPayWay way, const std::string& amount);
    static std::string orderDiscount(double factor);
};
