// The cashier's amount texts; see TCPayMoney.h.
#include "sdk/ZUGAMESDK/TCPay/TCPayMoney.h"

#include <cstdio>
#include <cstdlib>

#include "sdk/ZUGAMESDK/Tool/Decimal.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// Turns yuan amounts into display texts and order values, with the pay way choosing unit and
// rounding. Two kinds of arithmetic are used: list prices, balances and the coin value of
// orderMoney go through double and printf rounding, while amounts actually to be paid go through
// Decimal and are rounded up. toPay and orderRealMoney share the same helpers, so the sum shown
// and the sum sent agree. This formatter cuts its result at 127 bytes.
template <class... Args>
std::string format(const char* fmt, Args... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

double number(const std::string& amount) { return std::strtod(amount.c_str(), nullptr); }

// The amount rounded up to a whole number, exactly: "5.85" is "6", "2.9" × 10 is "29".
std::string wholeUp(const Decimal& d) { return d.isNaN() ? "0" : d.rounded(0, Decimal::Rounding::Up).toString(); }

// Multiplying as Decimal keeps binary error out of the rounding, where a tiny excess would add a
// whole coin: "5.85" gives 58.5, then "59".
std::string coinsUp(const std::string& amount) { return wholeUp(Decimal::parse(amount) * Decimal::parse("10")); }

}  // namespace

bool TCPayMoney::isAmount(const std::string& text) {
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    // "5." and ".5" pass, while an empty text, ".", "1.2.3" and "-1" do not; signs and spaces are
    // refused.
    return digits > 0 && points <= 1;
}

std::string TCPayMoney::times(const std::string& amount, double factor) {
    // The factor is written with six decimals, 0.9 as "0.900000", so any finer digits are lost
    // before the multiplication.
    return URLEncode::calculateMoney(amount, format("%f", factor), "*");
}

std::string TCPayMoney::minus(const std::string& amount, const std::string& off) {
    const std::string left = URLEncode::calculateMoney(amount, off, "-");
    // A leading minus sign marks a negative result: "3" less "5" gives "-2" and so "0".
    return !left.empty() && left[0] == '-' ? "0" : left;
}

std::string TCPayMoney::listPrice(TCPayWay way, const std::string& amount) {
    // This rounds to the nearest coin, unlike toPay: "0.64" is listed as 6 coins but paid as 7.
    if (way == TCPayWay::Coins) return format("%.f平台币", number(amount) * 10);
    return amount + "元";
}

std::string TCPayMoney::toPay(TCPayWay way, const std::string& amount) {
    if (way == TCPayWay::Coins) return coinsUp(amount) + "平台币";
    if (way == TCPayWay::Vouchers) return wholeUp(Decimal::parse(amount)) + "元";
    return amount + "元";
}

std::string TCPayMoney::discountText(double factor) {
    if (factor == 1) return "";
    // The factor is shown in tenths, so 0.85 reads "（8.5折）".
    return format("（%.1f折）", factor * 10);
}

// A factor of 0.8 reads "优惠20%"; the doubled percent sign prints one.
std::string TCPayMoney::billionText(double factor) { return format("优惠%.f%%", (1 - factor) * 100); }

std::string TCPayMoney::balanceText(TCPayWay way, double ptb, double djq, double xin, double wallet) {
    switch (way) {
        case TCPayWay::Coins: return format("（余额:%.f平台币）", ptb);
        case TCPayWay::Vouchers: return format("（余额:%.f元）", djq);
        case TCPayWay::Stars: return format("（余额:%.2f元）", xin);
        case TCPayWay::Wallet: return format("（余额:%.2f元）", wallet);
        default: return "";
    }
}

std::string TCPayMoney::orderMoney(TCPayWay way, const std::string& amount) {
    // Sent with two decimals and not rounded to whole coins: "5.85" gives "58.50", where
    // orderRealMoney gives "59".
    if (way == TCPayWay::Coins) return format("%.2f", number(amount) * 10);
    return amount;
}

std::string TCPayMoney::orderRealMoney(TCPayWay way, const std::string& amount) {
    if (way == TCPayWay::Coins) return coinsUp(amount);
    if (way == TCPayWay::Vouchers) return wholeUp(Decimal::parse(amount));
    return amount;
}

std::string TCPayMoney::orderDiscount(double factor) { return format("%.2f", factor); }
