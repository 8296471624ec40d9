#pragma once
// Text utilities of the platform SDK: MD5 text, trimming, the resource bundle's paths,
// client order numbers, timestamps, checks (number, URL, phone, e-mail, password
// strength), decimal money arithmetic, text height, percent escaping and the web-view
// URL's query. Texts are UTF-8. Any thread, except the bundle paths' readers of the
// main bundle, which any thread may read too.
#include <cstdint>
#include <string>
#include <vector>

#include "oskit/TextLayout.h"

class URLEncode {
public:
    static std::string md5String(const std::string& text);
    static std::string stringFromBytes(const unsigned char* bytes, size_t length);
    static std::string trimmedWhitespaceString(const std::string& text);
    static std::string trimmedWhitespaceAndNewlineString(const std::string& text);
    static bool isEmptyOrWhitespace(const std::string& text);

    // The platform's resource bundle "VURIZ.bundle" (the main bundle's, else the one beside
    // the library: ResourceBundles.h), else the main bundle's own path.
    static std::string getBundlePath();
    static std::string getSdkBundle() { return getBundlePath(); }
    // "VURIZ.bundle/NAME" when the main bundle has the resource bundle, the whole path of
    // NAME in the library's when only that one is there, else NAME.
    static std::string getImagePath(const std::string& name);

    // Milliseconds since 1970 followed by (random + 1000, wrapping at 2^32) mod 10000.
    static std::string getOrderNumber();
    static std::string getOrderNumber(double millisecondsSince1970, uint32_t random);
    static std::string getNowTimeTimestamp();

    static bool isNumber(const std::string& text);
    static bool isURL(const std::string& text);
    static bool isTelephone(const std::string& text);
    static bool isEmail(const std::string& text);
    static bool isWeakPswd(const std::string& text);

    // The height the text needs in the system font of that size (13 when not above 0)
    // wrapped at width (0 when negative), rounded up; an empty text is measured as "无".
    static double getHeightWithText(const std::string& text, double width, double fontSize);
    // a − b ("-") or a × b ("*") exactly, rounded up at two decimal places; any other
    // way gives "(null)".
    static std::string calculateMoney(const std::string& a, const std::string& b, const std::string& way);
    // The runs of an attributed copy of the text whose first character carries the font
    // (none for an empty text).
    static std::vector<oskit::TextRun> getPriceAttribute(const std::string& text, const oskit::SystemFont& firstFont);
    // The device identifier, kept in the keychain across reinstalls.
    static std::string createUUID();

    // Percent escaping in GB 18030 of everything but letters, digits and "-._".
    static std::string URLEncodedString(const std::string& text);
    // The bytes with every one but letters, digits and those in keep written "%XX".
    static std::string percentEscaped(const std::string& bytes, const char* keep);
    static bool isSignWithUserName(const std::string& sign, const std::string& user, const std::string& appkey,
                                   const std::string& sinceTime);
    // "?gid=…&device=ios" with a sign made with the web-view URL key of the settings.
    static std::string getWebViewURLArgument();
};
