#include "common/util/JCMaskCredentials.h"

#include <cstring>

namespace omsa {

std::string maskCredentials(const char* address) {
    if (address == nullptr) return std::string();
    std::string text = address;
    // The authority begins after "scheme://", or at the start of a bare "user:pw@host".
    const size_t scheme = text.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = text.find_first_of("/?#", start);
    const size_t authorityEnd = end == std::string::npos ? text.size() : end;
    // A password may itself hold '@': the host follows the last one.
    const size_t at = text.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < start || at >= authorityEnd) return text;
    text.replace(start, at - start, "***");
    return text;
}

std::string urlForLog(const char* url) {
    if (url == nullptr) return std::string();
    std::string text(url);
    size_t query = text.find_first_of("?#");
    if (query != std::string::npos) text.resize(query);
    size_t scheme = text.find("://");
    size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    size_t slash = text.find('/', authority);
    size_t at = text.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    if (at != std::string::npos && at >= authority && (slash == std::string::npos || at < slash)) {
        text.erase(authority, at + 1 - authority);
    }
    return text;
}

}  // namespace omsa
