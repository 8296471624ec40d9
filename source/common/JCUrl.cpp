/*
 * Parses URLs into parts and joins them again, folding dot segments on the way. Parsing first
 * turns local paths into file URLs, then reads the scheme, cuts the rest at its separators, and
 * builds the directory URL from the prefix and all segments but the last. Resolving parses its
 * argument into a temporary object, as a full URL or as a relative path, and combines that
 * object's text with this URL's prefix or directory.
 */
#include "common/JCUrl.h"

#include <string_view>

#include "common/util/JCCommonMethod.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"

namespace omsa {

namespace {


// Only the colon in second place is tested, so "C:" and "C:x" both count as drives.
bool isDrive(const std::string& segment) { return segment.size() >= 2 && segment[1] == ':'; }

// True when text begins with word, ASCII letters compared without regard to case.
bool startsWithNoCase(const char* text, const char* word) {
    // Only text is folded, so word must be lower case. A shorter text stops the loop at its
    // terminator, which matches no letter of word.
    for (; *word != 0; ++text, ++word) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

}  // namespace

// The result of parse is dropped; after a failure m_strPrefix is empty, which it never is after a
// success.
JCUrl::JCUrl(const char* url) { parse(url); }

const char* JCUrl::getProtocolString() const {
    switch (m_nProtocol) {
        case PROTOCOL_HTTP: return "http:";
        case PROTOCOL_HTTPS: return "https:";
        case PROTOCOL_FTP: return "ftp:";
        case PROTOCOL_FILE: return "file:";
        default: return "unk:";
    }
}

void JCUrl::trim(const char*& cursor) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
}

// For "/a/b?x=/1" the result is 0, 2, 4: the slash in the query is not reached.
std::vector<size_t> JCUrl::split(const char* text) {
    std::vector<size_t> seps;
    for (size_t i = 0; text[i] != 0; ++i) {
        char c = text[i];
        if (c == '/' || c == '\\') {
            seps.push_back(i);
        } else if (c == '?') {
            seps.push_back(i);
            break;
        }
    }
    return seps;
}

int JCUrl::parseScheme(const char*& cursor) {
    if (cursor == nullptr) return kErrorUnknownScheme;
    int protocol;
    size_t length;
    if (startsWithNoCase(cursor, "https")) {
        protocol = PROTOCOL_HTTPS;
        length = 5;
    } else if (startsWithNoCase(cursor, "http")) {
        protocol = PROTOCOL_HTTP;
        length = 4;
    } else if (startsWithNoCase(cursor, "ftp")) {
        protocol = PROTOCOL_FTP;
        length = 3;
    } else if (startsWithNoCase(cursor, "file")) {
        protocol = PROTOCOL_FILE;
        length = 4;
    } else {
        return kErrorUnknownScheme;
    }
    m_nProtocol = protocol;
    cursor += length;
    // The tests run left to right and stop at the first mismatch, so a text ending right after the
    // scheme is not read past its terminator.
    if (cursor[0] != ':' || cursor[1] != '/' || cursor[2] != '/') return kErrorNoSchemeSeparator;
    cursor += 3;
    return kSchemeOk;
}

// For "user:pw@host:80" the "@" is at 7 and the first colon at 4, giving user "user" and password
// "pw"; the colon at 12 then splits host "host" from port "80".
void JCUrl::parseUserPassHostPort(const char* authority) {
    const std::string text = authority;
    const size_t at = text.find('@');
    if (at == std::string::npos) {
        m_strHost = text;
        return;
    }
    const size_t colon = text.find(':');
    // Without a colon, find returns npos, the largest size_t, so the test fails as it does for a
    // colon after the "@": "user@host:80" has a user and no password.
    if (colon < at) {
        m_strUser = text.substr(0, colon);
        m_strPassword = text.substr(colon + 1, at - colon - 1);
    } else {
        m_strUser = text.substr(0, at);
    }
    const size_t portColon = text.find(':', at + 1);
    if (portColon == std::string::npos) {
        m_strHost = text.substr(at + 1);
    } else {
        m_strHost = text.substr(at + 1, portColon - at - 1);
        m_strPort = text.substr(portColon + 1);
    }
}

void JCUrl::addSegment(std::string segment) {
    if (segment == "..") {
        // A ".." with nothing left to remove is ignored, so a path cannot climb above its root.
        if (!m_vPath.empty()) m_vPath.pop_back();
    } else if (segment != ".") {
        m_vPath.push_back(std::move(segment));
    }
}

// seps must not be empty, or the subtraction below wraps around. For "host/a/./b/../c.js?x=1" the
// six separators enclose the pieces a, ., b, .. and c.js, which fold to a and c.js; the text from
// the last separator on is the query.
void JCUrl::collectSegments(const std::string& text, const std::vector<size_t>& seps) {
    const size_t m = seps.size() - 1;
    for (size_t k = 0; k < m; ++k) {
        std::string candidate = text.substr(seps[k] + 1, seps[k + 1] - seps[k] - 1);
        // "a//b" drops the empty piece; the first piece and the one before the last
        // separator keep it ("//a" and "a/?q" mean something).
        if (candidate.empty() && k != 0 && k != m - 1) continue;
        addSegment(std::move(candidate));
    }
    if (text[seps[m]] == '?') {
        m_strQuery = text.substr(seps[m]);
    } else {
        addSegment(text.substr(seps[m] + 1));
    }
}

void JCUrl::pathToString(bool withLast) {
    const size_t n = withLast ? m_vPath.size() : (m_vPath.empty() ? 0 : m_vPath.size() - 1);
    std::string joined;
    bool allEmpty = true;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) joined += '/';
        joined += m_vPath[i];
        allEmpty = allEmpty && m_vPath[i].empty();
    }
    m_strPath = allEmpty ? std::string() : joined;
}

bool JCUrl::parse(const char* url) {
    if (url == nullptr) return false;
    m_vPath.clear();
    m_strUser.clear();
    m_strPassword.clear();
    m_strHost.clear();
    m_strPort.clear();
    m_strQuery.clear();
    m_strPrefix.clear();
    m_bHasDrive = false;
    const char* start = url;
    trim(start);
    std::string text;
    if (start[0] == '/') text = std::string("file://") + start;
    else if (start[0] != 0 && start[1] == ':') text = std::string("file:///") + start;
    else text = start;

    const char* cursor = text.c_str();
    if (const int error = parseScheme(cursor); error != kSchemeOk) {
        LOGE("JCUrl::parse error [%d]:%s", error, urlForLog(url).c_str());
        return false;
    }
    // Indexed by the protocol number, so the order must follow the enum.
    static const char* const kSchemes[] = {"http://", "https://", "ftp://", "file://"};
    m_strPrefix = kSchemes[m_nProtocol];

    const std::string rest = cursor;
    const std::vector<size_t> seps = split(rest.c_str());
    std::string authority;
    if (seps.empty()) {
        // Nothing but scheme and authority: the prefix is the whole (trimmed) text.
        m_strPrefix = text;
        authority = rest;
    } else {
        authority = rest.substr(0, seps[0]);
        m_strPrefix += authority;
        collectSegments(rest, seps);
    }
    parseUserPassHostPort(authority.c_str());
    m_bHasDrive = !m_vPath.empty() && isDrive(m_vPath[0]);

    pathToString(false);
    if (!m_strPath.empty()) {
        m_strPath = m_strPrefix + (m_strPath[0] == '/' ? "" : "/") + m_strPath;
    } else {
        m_strPath = m_nProtocol == PROTOCOL_FILE ? "file:///" : m_strPrefix;
    }
    return true;
}

void JCUrl::parsePath(const char* path) {
    m_vPath.clear();
    m_strQuery.clear();
    const std::string text = path != nullptr ? path : "";
    const std::vector<size_t> seps = split(text.c_str());
    if (seps.empty()) {
        m_vPath.push_back(text);
    } else {
        // A leading ".." stays: a relative path is not folded into its base here.
        std::string first = text.substr(0, seps[0]);
        // The first piece bypasses addSegment. For a rooted path such as "/x/y" it is empty, and
        // resolve recognises rooted paths by that empty first segment.
        if (first != ".") m_vPath.push_back(std::move(first));
        collectSegments(text, seps);
    }
    pathToString(true);
}

std::string JCUrl::toString() const {
    return m_strPath + "/" + (m_vPath.empty() ? std::string() : m_vPath.back()) + m_strQuery;
}

std::string JCUrl::encode2() const {
    if (m_nProtocol == PROTOCOL_FILE || m_vPath.empty()) return toString();
    std::string out = m_strPath + "/" + UrlEncode(m_vPath.back().c_str());
    // The "?" is skipped before encoding and added back unencoded, so it still marks the query.
    // The directory part stays as written.
    if (!m_strQuery.empty()) out.append("?").append(UrlEncode(m_strQuery.c_str() + 1));
    return out;
}

std::string JCUrl::resolve(const char* url) const {
    if (url == nullptr) url = "";
    JCUrl u;
    if (std::string_view(url).find("://") != std::string_view::npos) {
        u.parse(url);
        const std::string last = u.m_vPath.empty() ? std::string() : u.m_vPath.back();
        // file:///a.txt: the directory URL "file:///" already ends in a slash. Other
        // schemes keep an empty authority empty: "http:///x" must not make "x" the host.
        if (u.m_nProtocol == PROTOCOL_FILE && u.m_vPath.size() == 1 && u.m_strHost.empty()) {
            return u.m_strPath + last + u.m_strQuery;
        }
        return u.m_strPath + "/" + last + u.m_strQuery;
    }
    u.parsePath(url);
    if (u.m_vPath.empty()) return m_strPath;
    const std::string& first = u.m_vPath[0];
    if (first.empty()) {  // rooted: keep the base's authority, and its drive
        if (!m_bHasDrive) return m_strPrefix + u.m_strPath + u.m_strQuery;
        return m_strPrefix + "/" + m_vPath[0] + u.m_strPath + u.m_strQuery;
    }
    if (isDrive(first)) return m_strPrefix + "/" + u.m_strPath + u.m_strQuery;
    return m_strPath + "/" + u.m_strPath + u.m_strQuery;
}

}  // namespace omsa
