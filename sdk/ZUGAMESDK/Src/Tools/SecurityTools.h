#pragma once
// Digests of the game SDK facade: base64 and the lower-case hexadecimal MD5 of UTF-8
// text. Any thread.
#include <string>

class SecurityTools {
public:
    static std::string encodeBase64(const std::string& text);
    static std::string encodeMD5(const std::string& text);
};
