// The URL parser and resolver: a base URL and a URL taken against it (two texts split at
// a zero byte), through every reading of JCUrl, the URL helpers built on it and the log
// masks. An absolute http(s) URL keeps its host through resolve; a URL made fit for the
// log keeps neither its query nor its user information.
#include <cstdint>
#include <string>

#include "common/JCUrl.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/JCMaskCredentials.h"
#include "fuzz/FuzzSupport.h"

using omsa::JCUrl;
using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput in(data, size);
    const std::string baseText = in.part();
    const std::string text = in.part();

    JCUrl base;
    base.parse(baseText.c_str());
    const std::string before = base.toString();
    base.encode2();
    base.getProtocolString();
    const std::string resolved = base.resolve(text.c_str());
    check(base.toString() == before, "resolve leaves its base as it was");
    JCUrl again;
    again.parse(resolved.c_str());
    again.toString();

    JCUrl absolute;
    if (text.find("://") != std::string::npos && absolute.parse(text.c_str()) &&
        (absolute.m_nProtocol == JCUrl::PROTOCOL_HTTP || absolute.m_nProtocol == JCUrl::PROTOCOL_HTTPS)) {
        check(again.m_strHost == absolute.m_strHost, "an absolute URL keeps its host through resolve");
    }

    JCUrl relative;
    relative.parsePath(text.c_str());
    relative.pathToString(false);
    relative.toString();
    JCUrl::split(text.c_str());

    int protocol = 0;
    omsa::normalizePath(text.c_str(), true, protocol);
    omsa::normalizePath(text.c_str(), false, protocol);
    omsa::getLowercaseExtOfUrl(text.c_str());

    const std::string shown = omsa::urlForLog(text.c_str());
    check(shown.find_first_of("?#") == std::string::npos, "a logged URL has no query");
    if (absolute.parse(shown.c_str()) && shown.find("://") != std::string::npos) {
        check(absolute.m_strUser.empty() && absolute.m_strPassword.empty(), "a logged URL has no user information");
    }
    omsa::maskCredentials(text.c_str());
    return 0;
}
