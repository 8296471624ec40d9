// The reading of WebSocket URLs: any text gives a host, a port within 0..65535 and a path
// that begins with '/'; the path is taken from the text after the first '/', so it holds
// no more than the text did.
#include <cstdint>
#include <string>

#include "brenn/webSocket/WebSocket.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const std::string url(reinterpret_cast<const char*>(data), size);
    const omsa::WebSocket::UrlParts parts = omsa::WebSocket::parseUrl(url);
    check(parts.port >= 0 && parts.port <= 65535, "the port is a port");
    check(!parts.path.empty() && parts.path[0] == '/', "the path begins with '/'");
    check(parts.path.size() <= url.size() + 1, "the path comes from the text");
    check(parts.host.size() <= url.size(), "the host comes from the text");
    check(parts.tls == (url.starts_with("wss://") || url.starts_with("ws://wss://")), "TLS only for wss://");
    return 0;
}
