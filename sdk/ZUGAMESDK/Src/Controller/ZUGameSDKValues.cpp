// Filling the value classes from the game's JSON, and their log forms; see
// ZUGameSDKGameRoleInfo.h and ZUGameSDKPayOrderInfo.h.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKGameRoleInfo.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKPayOrderInfo.h"

namespace {

// A JSON value as text: a string unchanged, a number as its decimal text, anything
// else (missing, null, objects) empty.
std::string text(const oskit::Value& v) {
    if (v.is_string()) return v.get<std::string>();
    // An integer keeps all its digits this way: a long role id is not passed through a double,
    // which is exact only up to 2^53.
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A value built in code can hold NaN or infinity, which would otherwise be printed as
        // "nan" or "inf".
        if (!std::isfinite(d)) return {};
        char buf[32];
        // Fifteen significant digits hide binary rounding: 0.1 gives "0.1" and 6.0 gives "6". From
        // 1e15 up the text takes an exponent, "1e+15".
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    return {};
}

// A missing key, a null and a json that is no object all give the same empty text, so callers
// cannot tell them apart.
std::string member(const oskit::Value& json, const char* key) {
    if (!json.is_object()) return {};
    const auto it = json.find(key);
    return it == json.end() ? std::string() : text(*it);
}

// A number or numeric text as an integer (a text's leading integer, as a script's
// "3"); 0 otherwise.
long integerValue(const oskit::Value& json, const char* key) {
    if (!json.is_object()) return 0;
    const auto it = json.find(key);
    if (it == json.end()) return 0;
    if (it->is_number_integer()) return it->get<long>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // The range is checked before the cast, since casting a double that long cannot hold is
        // undefined; 9e18 lies just below 2^63. The fraction is cut off, so 3.9 gives 3 and -3.9
        // gives -3.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<long>(d) : 0;
    }
    if (it->is_string()) return std::strtol(it->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

// Takes a number as it is, or the number a text starts with ("6.5 each" gives 6.5); anything else
// gives 0.
double floatValue(const oskit::Value& json, const char* key) {
    if (!json.is_object()) return 0;
    const auto it = json.find(key);
    if (it == json.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const double d = std::strtod(it->get<std::string>().c_str(), nullptr);
        // strtod also reads "inf" and "nan", and turns "1e999" into infinity; all of these become
        // 0.
        return std::isfinite(d) ? d : 0;
    }
    return 0;
}

// Appends the value's size instead of its content, so the log form does not reveal it. The size
// counts bytes: a name of two Chinese characters in UTF-8 shows as 6.
void describeText(std::string& out, const char* name, const std::string& value) {
    if (!out.empty()) out += ", ";
    out += name;
    out += ": " + std::to_string(value.size()) + " bytes";
}

}  // namespace

// Each field read here is overwritten, so a key missing from json clears what an earlier fill
// left. Without withType, type keeps its old value.
void ZUGameSDKGameRoleInfo::fill(const oskit::Value& json, bool withType) {
    serverId = member(json, "serverId");
    serverName = member(json, "serverName");
    gameRoleName = member(json, "gameRoleName");
    gameRoleID = member(json, "gameRoleID");
    gameUserBalance = member(json, "gameUserBalance");
    vipLevel = member(json, "vipLevel");
    gameUserLevel = member(json, "gameUserLevel");
    partyName = member(json, "partyName");
    creatTime = member(json, "creatTime");
    gameAreaId = member(json, "gameAreaId");
    fightPower = member(json, "fightPower");
    profession = member(json, "profession");
    if (withType) type = member(json, "type");
}

std::string ZUGameSDKGameRoleInfo::describe() const {
    std::string out;
    describeText(out, "serverId", serverId);
    describeText(out, "serverName", serverName);
    describeText(out, "gameRoleName", gameRoleName);
    describeText(out, "gameRoleID", gameRoleID);
    describeText(out, "gameUserBalance", gameUserBalance);
    describeText(out, "vipLevel", vipLevel);
    describeText(out, "gameUserLevel", gameUserLevel);
    describeText(out, "partyName", partyName);
    describeText(out, "creatTime", creatTime);
    describeText(out, "gameAreaId", gameAreaId);
    describeText(out, "fightPower", fightPower);
    describeText(out, "profession", profession);
    // fill does not set attach, so this is the size of whatever the object already held.
    describeText(out, "attach", attach);
    describeText(out, "type", type);
    return "{" + out + "}";
}

// Only count and price become numbers; amount stays text even when the game sends a number. For
// example, count "3" gives 3, while amount 6.5 gives "6.5".
void ZUGameSDKPayOrderInfo::fill(const oskit::Value& json) {
    goodsID = member(json, "goodsID");
    productName = member(json, "productName");
    cpOrderID = member(json, "cpOrderID");
    count = integerValue(json, "count");
    amount = member(json, "amount");
    productDesc = member(json, "productDesc");
    callbackUrl = member(json, "callbackUrl");
    extrasParams = member(json, "extrasParams");
    price = floatValue(json, "price");
    quantifier = member(json, "quantifier");
    remarkInfo = member(json, "remarkInfo");
}

std::string ZUGameSDKPayOrderInfo::describe() const {
    std::string out;
    describeText(out, "goodsID", goodsID);
    describeText(out, "productName", productName);
    describeText(out, "cpOrderID", cpOrderID);
    // The comma can be fixed here because the entries above have already made out non-empty.
    out += ", count: " + std::to_string(count);
    describeText(out, "amount", amount);
    describeText(out, "productDesc", productDesc);
    describeText(out, "callbackUrl", callbackUrl);
    describeText(out, "extrasParams", extrasParams);
    char buf[40];
    // %g keeps six significant digits, so a large price is rounded in the log form: 1234567 shows
    // as 1.23457e+06.
    std::snprintf(buf, sizeof buf, ", price: %g", price);
    out += buf;
    describeText(out, "quantifier", quantifier);
    describeText(out, "remarkInfo", remarkInfo);
    return "{" + out + "}";
}
