#pragma once
// Stands in for what NSURLComponents does with a URL's text: percent-decoding and
// -encoding, and the query's items. Plain text work, the same on Linux. Any thread.
#include <map>
#include <string>

namespace oskit {

class URLComponents {
public:
    // %XX becomes the byte it names; a "%" without two hexadecimal digits stays as it is.
    static std::string percentDecoded(const std::string& text);
    // Every byte but ASCII letters, digits and "-._~" becomes %XX.
    static std::string percentEncoded(const std::string& text);
    // The query's "name=value" items, both percent-decoded ("+" stays); a later item of
    // the same name replaces the earlier. Empty without a query.
    static std::map<std::string, std::string> queryItems(const std::string& url);
};

}  // namespace oskit
