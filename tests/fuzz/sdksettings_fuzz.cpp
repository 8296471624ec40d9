// The SDK's settings file and its server rule: the input is the bundle's ZUGameSDK.json
// (every setting read from it), and its first part is also tried as a server URL. An
// allowed server is https, or http to a host that libcurl itself reads as loopback.
#include <curl/curl.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/Home.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

using omsa_fuzz::check;

namespace {

// The scheme and host libcurl reads in the URL, straight from curl_url.
bool curlReads(const std::string& url, std::string& scheme, std::string& host) {
    CURLU* u = curl_url();
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* part = nullptr;
    if (ok && curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        scheme = part;
        curl_free(part);
    }
    if (ok && curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(u);
    return ok;
}

void checkRule(const std::string& url) {
    std::string why;
    if (!SDKSettings::isAllowedServer(url, why)) {
        check(!why.empty(), "a refused server says why");
        return;
    }
    std::string scheme, host;
    check(curlReads(url, scheme, host), "an allowed server is a URL to libcurl");
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    check(scheme == "https" || (scheme == "http" && (host == "127.0.0.1" || host == "[::1]" || host == "localhost")),
          "an allowed http server names a loopback host as libcurl reads it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    omsa_fuzz::FuzzInput input(data, size);
    checkRule(input.part());

    const std::string bundle = omsa_fuzz::scratchDirectory() + "/bundle";
    static const bool made = [&] { return system(("mkdir -p " + bundle).c_str()) == 0; }();
    check(made, "the bundle folder");
    oskit::Bundle::main().setResourcePath(bundle);
    std::ofstream(bundle + "/ZUGameSDK.json", std::ios::binary | std::ios::trunc) << text;
    SDKSettings& settings = SDKSettings::shared();
    settings.reload();
    checkRule(settings.platformServer());
    checkRule(settings.publisherServer());
    check(settings.scrambleTable().size() == 64, "the table has 64 characters");
    check(settings.webViewURLKey().size() == 9, "the web key has 9 characters");
    check(settings.publisherSignKey().size() == 32, "the sign key has 32 characters");
    check(settings.pageSignKey().size() == 12, "the page key has 12 characters");
    check(settings.chatPage().rfind("https://", 0) == 0, "the chat page is https");
    const std::string forum = settings.forumPage();
    if (!forum.empty()) checkRule(forum);
    return 0;
}
