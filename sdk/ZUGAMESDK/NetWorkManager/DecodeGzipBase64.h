#pragma once
// The platform wire codec. A request body is the compact JSON of a dictionary, in base64
// lines of 64 characters joined by CRLF, each character i written as the decimal of its
// code plus the code of the scramble table's character i mod 64, the numbers joined by
// "_" and framed by "x" and "y", gzip-compressed. A reply body is the same form, gzip or
// zlib. The table is the settings' "scrambleTable" unless one is given (64 characters;
// any other length codes and decodes nothing). Any thread.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class DecodeGzipBase64 {
public:
    // The coded body of a dictionary; nullopt (logged) when it cannot be written.
    static std::optional<std::string> codingJSON(const nlohmann::json& dictionary);
    static std::optional<std::string> codingJSON(const nlohmann::json& dictionary, const std::string& table);
    // The dictionary or array of a coded body; null when it does not decode.
    static nlohmann::json decodingJSON(const std::string& data);
    static nlohmann::json decodingJSON(const std::string& data, const std::string& table);
    // A compressed plain JSON body, without the scramble and base64 steps.
    static nlohmann::json qdl_decodingJSON(const std::string& data);

    // The scramble table: 64 one-character texts.
    static std::vector<std::string> getArray();
    // The text's characters, one text per UTF-16 code unit (ASCII texts: per byte).
    static std::vector<std::string> getArrayFromStr(const std::string& text);

    // The steps on their own, for tests and the server side of tests: the scrambled text
    // ("x…y") of a base64 text, and the base64 text of a scrambled one (nullopt when a
    // code unit is no base64 character).
    static std::string scramble(const std::string& base64, const std::string& table);
    static std::optional<std::string> unscramble(const std::string& text, const std::string& table);
    // Base64 in 64-character lines joined by CRLF; strict decoding (nothing but the
    // alphabet and padding).
    static std::string base64Lines(const std::string& bytes);
    static std::optional<std::string> base64DecodeStrict(const std::string& text);
};
