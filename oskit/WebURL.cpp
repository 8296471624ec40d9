// URLs read by libcurl; see WebURL.h.
#include "oskit/WebURL.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace oskit {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Copies one piece of the URL into out and frees the string, which libcurl leaves to its caller. A
// piece that cannot be read gives false and leaves out as it was.
bool part(CURLU* u, CURLUPart which, unsigned flags, std::string& out) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, flags) != CURLUE_OK || text == nullptr) return false;
    out = text;
    curl_free(text);
    return true;
}

}  // namespace

bool WebURL::parse(const std::string& text, WebURL& out) {
    // A URL holding bytes that end a request line or a C string is no URL here.
    if (text.empty() || text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
    std::unique_ptr<CURLU, void (*)(CURLU*)> u(curl_url(), curl_url_cleanup);
    // With no flags set, libcurl does not guess a missing scheme, so a bare word fails here.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    WebURL parsed;
    // CURLU_DEFAULT_PORT fills in the scheme's own port: an https URL that names none gets 443, so
    // sameOrigin finds it equal to one that spells out 443.
    if (!part(u.get(), CURLUPART_SCHEME, 0, parsed.scheme) || !part(u.get(), CURLUPART_HOST, 0, parsed.host) ||
        !part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, parsed.port) || !part(u.get(), CURLUPART_URL, 0, parsed.url)) {
        return false;
    }
    parsed.scheme = lower(parsed.scheme);
    parsed.host = lower(parsed.host);
    if (parsed.scheme != "http" && parsed.scheme != "https") return false;
    if (parsed.host.empty()) return false;
    // Written only once every check has passed, so a false return leaves the caller's out
    // untouched.
    out = std::move(parsed);
    return true;
}

bool WebURL::isWebPage(const std::string& text) {
    WebURL url;
    return parse(text, url);
}

bool WebURL::isLoopback() const { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

}  // namespace oskit
