#pragma once
// Reading reply values as they come (a status may be the number 1 or the text "1"), the
// readable log form of dictionaries and arrays, and their text for people and the game.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class JSONValue {
public:
    // The integer value, as the system reads a number or a text (leading white space, a
    // sign and digits; anything else stops it): 0 for anything else. A number beyond the
    // integer range reads as the nearest end of it.
    static int64_t intValue(const nlohmann::json& v);
    // Whether v is exactly that code: the number (a whole real number too) or its text
    // ("1" for 1); "1abc", " 1", true, {} and null are no code.
    static bool isCode(const nlohmann::json& v, int64_t code);
    // Reply text as JSON: a discarded value when it is no JSON; one that nests deeper
    // than oskit::kMaxJsonDepth is refused with a log line as well.
    static nlohmann::json parse(std::string_view text);
    // The boolean value: a number not 0, or a text starting with Y, y, T, t or a digit
    // 1-9 (after white space, zeros and a sign).
    static bool boolValue(const nlohmann::json& v);
    // The value under key of an object, null when v is no object or lacks it.
    static nlohmann::json at(const nlohmann::json& v, const char* key);
    // The value as "%@" prints it: a text as itself, a number as its shortest text, a
    // dictionary or array in the log form below, null as "<null>". For log lines only.
    static std::string describe(const nlohmann::json& v);
    // The value as a text shown to the player, handed to the game or kept in the
    // settings store: null stays absent, a dictionary or an array is its JSON text, and
    // anything else reads as describe() prints it.
    static std::optional<std::string> text(const nlohmann::json& v);
    // The same, with null as the empty text.
    static std::string textOrEmpty(const nlohmann::json& v) { return text(v).value_or(""); }
    // A failure's message as text() reads it; the failure's own text when there is none
    // (absent, null or empty), so that the player is never shown an empty message.
    static std::string messageOr(const nlohmann::json& v, const char* fallback) {
        std::string message = textOrEmpty(v);
        return message.empty() ? std::string(fallback) : message;
    }
    // The value under key as text() reads it, empty when absent or null: a model's text
    // property filled from a reply's dictionary.
    static std::string textAt(const nlohmann::json& v, const char* key) { return text(at(v, key)).value_or(""); }
    // A dictionary's key names, for a log line that must not show its values:
    // {"z":1,"c":"x"} prints "{z, c}"; anything else prints its type's name.
    static std::string keyNames(const nlohmann::json& v);
    // {"a":1} prints "{\n\ta : 1\n}"; [1,2] prints "[\n\t1,\n\t2\n]"; {} prints "{\n}".
    static std::string logDescription(const nlohmann::json& v) { return describe(v); }
};
