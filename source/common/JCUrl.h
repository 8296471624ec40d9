#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace omsa {

// A URL taken apart into a prefix (scheme "://" authority), path segments with "." and
// ".." folded, and a query; rebuilt with toString. Local paths ("/..." and drive paths
// such as "C:/...") become file URLs. Slashes and backslashes both separate segments;
// the first "?" starts the query, so slashes inside it stay.
//
//   http://host/a/./b/../c.js?x=1  ->  directory http://host/a, file c.js, query ?x=1
class JCUrl {
public:
    enum { PROTOCOL_HTTP = 0, PROTOCOL_HTTPS = 1, PROTOCOL_FTP = 2, PROTOCOL_FILE = 3, PROTOCOL_UNKNOWN = 4 };

    JCUrl() = default;
    explicit JCUrl(const char* url);

    // Fills every field from the text. False for a null text and for an unrecognised
    // scheme or one not followed by "://" (logged); the directory URL then keeps its
    // previous value.
    bool parse(const char* url);
    // The absolute URL text of url taken relative to this URL, which is not changed.
    // A leading ".." of a relative url is kept in the text, not applied to this URL;
    // parsing the result folds it.
    std::string resolve(const char* url) const;
    // Directory URL + "/" + last segment + query.
    std::string toString() const;
    // toString with the last segment and the query URL-encoded; file URLs and URLs
    // without segments are not encoded.
    std::string encode2() const;
    // "http:", "https:", "ftp:", "file:" or "unk:".
    const char* getProtocolString() const;

    // Fills the segments and the query from a relative path; the directory URL becomes
    // every segment joined by "/".
    void parsePath(const char* path);
    // Sets the directory URL to the segments joined by "/", the last one only when
    // withLast is set. The joined text is empty when every joined segment is empty.
    void pathToString(bool withLast);
    // The positions of the separators of text: every "/" and "\", then the first "?",
    // which ends the walk.
    static std::vector<size_t> split(const char* text);
    // Recognises the scheme at cursor (letters in any case) and moves the cursor past
    // its "://"; sets the protocol. Returns kSchemeOk, kErrorUnknownScheme, or
    // kErrorNoSchemeSeparator when "://" does not follow (the protocol is set then).
    static constexpr int kSchemeOk = 0;
    static constexpr int kErrorUnknownScheme = 11;
    static constexpr int kErrorNoSchemeSeparator = 12;
    int parseScheme(const char*& cursor);
    // Splits an authority into user, password, host and port (see m_strPort).
    void parseUserPassHostPort(const char* authority);
    // Moves the cursor past spaces and tabs.
    static void trim(const char*& cursor);

    int m_nProtocol = PROTOCOL_UNKNOWN;
    std::string m_strUser;
    std::string m_strPassword;
    // Holds a ":port" too when the authority has no user information.
    std::string m_strHost;
    // Filled only when the authority has user information ("user:pass@host:port").
    std::string m_strPort;
    // With its "?"; empty when there is none.
    std::string m_strQuery;
    // The folded segments; the last is the file name (possibly empty).
    std::vector<std::string> m_vPath;
    // The directory URL: prefix and the path without its last segment.
    std::string m_strPath;
    // Scheme "://" and the authority as written.
    std::string m_strPrefix;
    // The first segment is a drive ("C:").
    bool m_bHasDrive = false;

private:
    // Takes the segments between the separators at seps (and the query) of text.
    void collectSegments(const std::string& text, const std::vector<size_t>& seps);
    void addSegment(std::string segment);
};

}  // namespace omsa
