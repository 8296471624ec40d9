#pragma once
// Text and device helpers of the game SDK facade: base64 of UTF-8 text, the vendor
// identifier, timestamps and dates, the checks the real-name form runs on its input,
// percent escaping, and the device model's name. Texts are UTF-8; a check reads them
// as UTF-16 code units, as the form's text fields hand them over. Main thread for the
// bundle and device readers; the rest on any thread.
#include <cstdint>
#include <string>

class CharacterTools {
public:
    // Base64 of the bytes, without line breaks.
    static std::string encodeBase64(const std::string& text);
    // The device's identifier for the vendor (UUID text).
    static std::string identifierStr();
    // Milliseconds since 1970 with six decimals ("%f").
    static std::string getCurrentTime();
    // True when every code unit is a tab, line feed, carriage return or the null
    // character, or lies in U+0020..U+D7FF or U+E000..U+FFFD; true for the empty text.
    // Text that is no UTF-8, or has characters past U+FFFF (two surrogates), is false.
    static bool isTextViewString(const std::string& text);
    // True when any character lies in U+4E01..U+9FFE.
    static bool IsChinese(const std::string& text);
    // Matches ^1(3|4|5|7|8)\d{9}$.
    static bool isMobileNumber(const std::string& text);
    // True when all characters are the digits 0 to 9, or when the first other one is ".".
    static bool isAllNum(const std::string& text);
    // Today, and the day n times 86400 s from now, as "yyyy-MM-dd" in local time.
    static std::string getCurrentDay();
    static std::string getBeforeOrAfterDay(int64_t days);
    // Percent escaped in UTF-8, "!*'();:@&=+$,/?%#[]" and everything else but letters,
    // digits and "-._~" included; and every percent escape decoded again.
    static std::string urlEncode(const std::string& text);
    static std::string URLDecodedString(const std::string& text);
    // The bundle file "sdkInfo.txt" with every line feed removed; empty without it.
    static std::string getTxtContent();
    // The model name of an iPhone machine identifier ("iPhone7,2" is "iPhone 6"); any
    // other identifier unchanged.
    static std::string deviceVersion(const std::string& machine);
    // Main thread: asks the device to take the interface orientation (1 portrait, 2
    // upside down, 3 and 4 the two landscapes), as setting UIDevice's orientation does;
    // the device's turn is then posted as its orientation notification. Any other value
    // is refused with a log line and changes nothing.
    static void interfaceOrientation(int orientation);
};
