#pragma once
// URLs as libcurl reads them (curl_url), so that a rule about where a request may go reads
// the same host, port and scheme as the transfer that follows it: a URL whose text seems
// to name one host ("http://localhost:x@192.0.2.2/") is judged by the host libcurl will
// connect to. Any thread.
#include <string>

namespace oskit {

struct WebURL {
    std::string url;     // the whole URL as libcurl writes it back
    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 address in brackets
    std::string port;    // the port libcurl will use, the scheme's own when none is given

    // The URL read by libcurl; false when it reads no URL of http or https (a
    // "javascript:", "file:" or "data:" URL, a bare word).
    static bool parse(const std::string& text, WebURL& out);
    // Whether a web view may load the text: an http or https URL.
    static bool isWebPage(const std::string& text);
    // The scheme, host and port of this URL and the other are the same.
    bool sameOrigin(const WebURL& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
    // A host on this machine: 127.0.0.1, ::1 or localhost.
    bool isLoopback() const;
};

}  // namespace oskit
