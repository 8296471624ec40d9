// Reply values and their log form; see JSONValue.h.
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "oskit/JsonText.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"

namespace {

// The text's integer value: white space, an optional sign, digits.
int64_t textInteger(const std::string& s) {
    // Overflow is caught before it happens: with value at 922337203685477580 a next digit 7 just
    // fits and gives INT64_MAX, while an 8 ends the reading at the limit the sign calls for. A
    // text without digits after the white space and sign reads as 0.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (value > (INT64_MAX - (s[i] - '0')) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

std::string describeNumber(const nlohmann::json& v) {
    if (v.is_number_float()) {
        char text[64];
        // Kept for NaN alone: it equals nothing, itself included, so the loop below finds no match
        // for it. Any other double reads back exactly by 17 digits at the latest; 0.25 fails as
        // "0.2" with one digit and returns as "0.25" with two.
        std::snprintf(text, sizeof text, "%.17g", v.get<double>());
        // The shortest text that reads back the same.
        for (int digits = 1; digits <= 17; ++digits) {
            char shorter[64];
            std::snprintf(shorter, sizeof shorter, "%.*g", digits, v.get<double>());
            if (std::strtod(shorter, nullptr) == v.get<double>()) return shorter;
        }
        return text;
    }
    return v.dump();
}

// Relies on the caller having added the closing bracket after ",\n", which makes the last comma
// the one after the final element, even when an element's own text holds commas. An empty
// dictionary or array has none and stays as it is.
std::string withoutLastComma(std::string s) {
    const size_t comma = s.rfind(',');
    if (comma != std::string::npos) s.erase(comma, 1);
    return s;
}

}  // namespace

int64_t JSONValue::intValue(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // NaN fails both range comparisons below, so it has to leave here before the cast.
        if (std::isnan(d)) return 0;
        // 2^63 is the first value past the range; the cast of a value outside it is undefined.
        if (d >= 9223372036854775808.0) return INT64_MAX;
        if (d < -9223372036854775808.0) return INT64_MIN;
        // The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
        return static_cast<int64_t>(d);
    }
    if (v.is_string()) return textInteger(v.get_ref<const std::string&>());
    return 0;
}

bool JSONValue::isCode(const nlohmann::json& v, int64_t code) {
    if (v.is_number_integer()) return v.get<int64_t>() == code;
    if (v.is_number_unsigned()) return code >= 0 && v.get<uint64_t>() == static_cast<uint64_t>(code);
    if (v.is_number_float()) return v.get<double>() == static_cast<double>(code);
    // The text must match character for character, so "01" and "+1" are not code 1, although
    // intValue() reads both as 1.
    if (v.is_string()) return v.get_ref<const std::string&>() == std::to_string(code);
    return false;
}

nlohmann::json JSONValue::parse(std::string_view text) {
    bool tooDeep = false;
    nlohmann::json value = oskit::parseJson(text, nullptr, &tooDeep);
    // The flag sets a refusal for depth apart from text that is simply no JSON, which gets no log
    // line here. The line gives the limit and leaves the reply's content out.
    if (tooDeep) SDKLOG("a reply nested deeper than %zu levels is refused", oskit::kMaxJsonDepth);
    return value;
}

bool JSONValue::boolValue(const nlohmann::json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
        // "-007" passes the sign and the zeros and is true by its 7; "000" runs out of characters
        // and is false; "0.5" stops at the point and is false.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i >= s.size()) return false;
        const char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    // Tested as a double because intValue() would cut 0.5 down to 0 and make it false.
    if (v.is_number_float()) return v.get<double>() != 0;
    return intValue(v) != 0;
}

nlohmann::json JSONValue::at(const nlohmann::json& v, const char* key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    // Returns a copy, so the result stays valid after v is gone.
    return it == v.end() ? nlohmann::json() : *it;
}

std::string JSONValue::describe(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "<null>";
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number()) return describeNumber(v);
    // Appended piece by piece: GCC 12's -Wrestrict misreads "\t" + text in Release.
    if (v.is_object()) {
        std::string s = "{\n";
        for (auto it = v.begin(); it != v.end(); ++it) {
            s += '\t';
            s += it.key();
            s += " : ";
            // Nested values are described by the same method and their lines get no extra tab, so
            // every level is indented by one tab only.
            s += describe(it.value());
            s += ",\n";
        }
        return withoutLastComma(s + "}");
    }
    std::string s = "[\n";
    for (const auto& element : v) {
        s += '\t';
        s += describe(element);
        s += ",\n";
    }
    return withoutLastComma(s + "]");
}

std::optional<std::string> JSONValue::text(const nlohmann::json& v) {
    if (v.is_null()) return std::nullopt;
    // The replace handler puts U+FFFD in place of bytes that are not UTF-8; the default handler
    // would throw on them.
    if (v.is_object() || v.is_array()) return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return describe(v);
}

std::string JSONValue::keyNames(const nlohmann::json& v) {
    if (!v.is_object()) return v.type_name();
    std::string s = "{";
    for (auto it = v.begin(); it != v.end(); ++it) s += (it == v.begin() ? "" : ", ") + it.key();
    return s + "}";
}
