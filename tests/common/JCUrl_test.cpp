/*
 * Checks how JCUrl splits a URL into protocol, prefix, directory, segments and query, and how
 * toString, resolve and encode2 build text from them. A table of parse cases runs as a
 * parameterized suite; plain tests add user information, failed parses, relative resolution,
 * path-only parsing and encoding. Parsing folds "." and ".." segments, while resolve can leave a
 * leading ".." in its result until that is parsed again. The last test goes through normalizePath,
 * which turns a URL into a canonical key and reports its protocol.
 */
#include "common/JCUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/util/JCCommonMethod.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCUrl;
using Segments = std::vector<std::string>;

struct ParseCase {
    const char* url;
    // 0 is http, 1 https, 2 ftp and 3 file, which also covers plain paths such as
    // "/var/g/main.js".
    int protocol;
    const char* prefix;
    const char* directory;
    Segments segments;
    const char* query;
    const char* text;  // toString
    bool drive = false;
};

// gtest finds this by argument-dependent lookup, so it must stay in ParseCase's namespace;
// otherwise a failing case would be shown as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class JCUrlParse : public testing::TestWithParam<ParseCase> {};

TEST_P(JCUrlParse, Fields) {
    const ParseCase& c = GetParam();
    JCUrl url;
    // ASSERT ends the case here, since the fields of a failed parse say nothing about the
    // splitting.
    ASSERT_TRUE(url.parse(c.url));
    EXPECT_EQ(url.m_nProtocol, c.protocol);
    EXPECT_EQ(url.m_strPrefix, c.prefix);
    EXPECT_EQ(url.m_strPath, c.directory);
    EXPECT_EQ(url.m_vPath, c.segments);
    EXPECT_EQ(url.m_strQuery, c.query);
    EXPECT_EQ(url.toString(), c.text);
    EXPECT_EQ(url.m_bHasDrive, c.drive);
}

// In "/a/./b/../c.js" the "." disappears and ".." removes "b", leaving {"a", "c.js"}; a ".." at
// the root has nothing to remove and vanishes. Doubled slashes inside the path collapse, but one
// right after the host leaves an empty first segment. The scheme is lowered while host and path
// keep their case, and slashes after "?" belong to the query.
INSTANTIATE_TEST_SUITE_P(
    Examples, JCUrlParse,
    testing::Values(
        ParseCase{"http://host/a/./b/../c.js?x=1", 0, "http://host", "http://host/a", {"a", "c.js"}, "?x=1",
                  "http://host/a/c.js?x=1"},
        ParseCase{"/var/g/main.js", 3, "file://", "file:///var/g", {"var", "g", "main.js"}, "", "file:///var/g/main.js"},
        ParseCase{"C:/g/a.js", 3, "file://", "file:///C:/g", {"C:", "g", "a.js"}, "", "file:///C:/g/a.js", true},
        ParseCase{"C:\\g\\a.js", 3, "file://", "file:///C:/g", {"C:", "g", "a.js"}, "", "file:///C:/g/a.js", true},
        ParseCase{"http://host", 0, "http://host", "http://host", {}, "", "http://host/"},
        ParseCase{"http://host/", 0, "http://host", "http://host", {""}, "", "http://host/"},
        ParseCase{"  \thttp://host/x.js", 0, "http://host", "http://host", {"x.js"}, "", "http://host/x.js"},
        // Without any separator the prefix is the whole text, but never its leading blanks.
        ParseCase{" \thttp://host", 0, "http://host", "http://host", {}, "", "http://host/"},
        ParseCase{"HTTP://HOST/A.JS", 0, "http://HOST", "http://HOST", {"A.JS"}, "", "http://HOST/A.JS"},
        ParseCase{"FILE:///a", 3, "file://", "file:///", {"a"}, "", "file:////a"},
        ParseCase{"https://h/x", 1, "https://h", "https://h", {"x"}, "", "https://h/x"},
        ParseCase{"ftp://h/d/x", 2, "ftp://h", "ftp://h/d", {"d", "x"}, "", "ftp://h/d/x"},
        ParseCase{"http://host/a//b/c.js", 0, "http://host", "http://host/a/b", {"a", "b", "c.js"}, "",
                  "http://host/a/b/c.js"},
        ParseCase{"http://host//a/b.js", 0, "http://host", "http://host/a", {"", "a", "b.js"}, "", "http://host/a/b.js"},
        ParseCase{"http://host/a/", 0, "http://host", "http://host/a", {"a", ""}, "", "http://host/a/"},
        ParseCase{"http://host/a/..", 0, "http://host", "http://host", {}, "", "http://host/"},
        ParseCase{"http://host/../x.js", 0, "http://host", "http://host", {"x.js"}, "", "http://host/x.js"},
        ParseCase{"http://host/p.js?u=a/b", 0, "http://host", "http://host", {"p.js"}, "?u=a/b",
                  "http://host/p.js?u=a/b"},
        ParseCase{"http://host/a/?q=1", 0, "http://host", "http://host/a", {"a", ""}, "?q=1", "http://host/a/?q=1"},
        ParseCase{"http://host?x=1", 0, "http://host", "http://host", {}, "?x=1", "http://host/?x=1"}));

// The "@" is what turns on the splitting: without it "host:81" stays whole in m_strHost and
// m_strPort is empty. With it, the prefix still carries user, password and port.
TEST(JCUrl, UserInformationSplitsTheAuthority) {
    JCUrl full("http://user:pw@host:81/x");
    EXPECT_EQ(full.m_strUser, "user");
    EXPECT_EQ(full.m_strPassword, "pw");
    EXPECT_EQ(full.m_strHost, "host");
    EXPECT_EQ(full.m_strPort, "81");
    EXPECT_EQ(full.m_strPrefix, "http://user:pw@host:81");

    JCUrl plain("http://host:81/x");
    EXPECT_EQ(plain.m_strHost, "host:81");
    EXPECT_EQ(plain.m_strPort, "");
    EXPECT_EQ(plain.m_strUser, "");

    JCUrl userOnly("http://user@host/x");
    EXPECT_EQ(userOnly.m_strUser, "user");
    EXPECT_EQ(userOnly.m_strPassword, "");
    EXPECT_EQ(userOnly.m_strHost, "host");
}

// Each object parses a file URL first, to show what survives a failure: the old directory stays,
// segments and prefix are emptied. Code 12 means a known scheme name without "://" after it, code
// 11 that no scheme was recognised. With 12 the protocol has already changed; with 11 it is still
// the 3 of the file URL.
TEST(JCUrl, BadSchemesAreLoggedAndLeaveTheDirectory) {
    struct { const char* url; int code; int protocolAfter; } cases[] = {
        {"httpx://h", 12, 0},   // recognised as http, then "://" is missing
        {"ftp:/h/x", 12, 2},
        {"mailto:x", 11, 3},    // unknown: the protocol of the previous parse stays
        {"", 11, 3},
        {"a/b.js", 11, 3},
    };
    for (auto c : cases) {
        JCUrl url("file:///var/g/main.js");
        omsa_test::LogCapture captured;
        EXPECT_FALSE(url.parse(c.url)) << c.url;
        const std::string log = captured.text();
        EXPECT_NE(log.find("JCUrl::parse error [" + std::to_string(c.code) + "]:" + c.url), std::string::npos) << log;
        EXPECT_EQ(url.m_nProtocol, c.protocolAfter) << c.url;
        EXPECT_EQ(url.m_strPath, "file:///var/g") << c.url;
        EXPECT_TRUE(url.m_vPath.empty());
        EXPECT_EQ(url.m_strPrefix, "");
        EXPECT_FALSE(url.m_bHasDrive);
    }
    JCUrl url;
    EXPECT_FALSE(url.parse(nullptr));
}

TEST(JCUrl, ProtocolNames) {
    EXPECT_STREQ(JCUrl().getProtocolString(), "unk:");
    EXPECT_STREQ(JCUrl("http://h/").getProtocolString(), "http:");
    EXPECT_STREQ(JCUrl("https://h/").getProtocolString(), "https:");
    EXPECT_STREQ(JCUrl("ftp://h/").getProtocolString(), "ftp:");
    EXPECT_STREQ(JCUrl("/x").getProtocolString(), "file:");
}

TEST(JCUrl, Resolve) {
    struct { const char* base; const char* url; const char* want; } cases[] = {
        {"http://host/g/main.js", "a/b.js", "http://host/g/a/b.js"},
        {"http://host/g/main.js", "sub\\x.js?q=1/2", "http://host/g/sub/x.js?q=1/2"},
        {"http://host/g/main.js", "/img/a.png", "http://host/img/a.png"},
        {"http://host/g/main.js", "D:/z.png", "http://host/D:/z.png"},
        {"http://host/g/main.js", "", "http://host"},
        {"http://host/g/main.js", "./..", "http://host/g"},
        {"http://host/g/main.js", "./x.js", "http://host/g/x.js"},
        {"http://host/a/b/c.js", "../d.js", "http://host/a/b/../d.js"},
        {"http://host/g/main.js", "https://other/x/./y.js?z", "https://other/x/y.js?z"},
        {"http://host/g/main.js", "http://other", "http://other/"},
        {"http://host/g/main.js", "file:///a.txt", "file:///a.txt"},
        // An empty authority stays empty: the first segment never becomes the host.
        {"http://host/g/main.js", "http:///x", "http:///x"},
        {"http://host/g/main.js", "https:///x/y.js?q", "https:///x/y.js?q"},
        {"file:///C:/g/main.js", "/img/a.png", "file:///C:/img/a.png"},
        {"file:///C:/g/main.js", "x.png", "file:///C:/g/x.png"},
        {"file:///var/g/main.js", "/etc/x", "file:///etc/x"},
    };
    for (auto c : cases) {
        JCUrl base(c.base);
        const std::string before = base.toString();
        EXPECT_EQ(base.resolve(c.url), c.want) << c.base << " + " << c.url;
        // Resolving must not change the base, so that one base can serve many calls.
        EXPECT_EQ(base.toString(), before);
    }
    for (const char* url : {"http:///x", "https:///x/y.js", "http://@/x"}) {
        EXPECT_EQ(JCUrl(JCUrl("http://host/").resolve(url).c_str()).m_strHost, "") << url;
    }
    // The kept ".." folds when the result is parsed.
    JCUrl base("http://host/a/b/c.js");
    // The joined path is a/b/../d.js; ".." removes "b", which leaves a/d.js.
    EXPECT_EQ(JCUrl(base.resolve("../d.js").c_str()).toString(), "http://host/a/d.js");
}

TEST(JCUrl, ParsePathKeepsALeadingParentSegment) {
    JCUrl u;
    // With no root before it the leading ".." is kept, while in a full URL it is dropped.
    // m_strPath holds the file name too here, not just the directory.
    u.parsePath("../x/./y.js?v=1");
    EXPECT_EQ(u.m_vPath, (Segments{"..", "x", "y.js"}));
    EXPECT_EQ(u.m_strPath, "../x/y.js");
    EXPECT_EQ(u.m_strQuery, "?v=1");
    // A second call replaces the earlier segments and query instead of adding to them.
    u.parsePath("plain");
    EXPECT_EQ(u.m_vPath, (Segments{"plain"}));
    EXPECT_EQ(u.m_strQuery, "");
}

TEST(JCUrl, Encode2) {
    EXPECT_EQ(JCUrl("http://host/a/b c.js?q=x y").encode2(), "http://host/a/b+c.js?q=x+y");
    EXPECT_EQ(JCUrl("http://host/a/b.js").encode2(), "http://host/a/b.js");
    EXPECT_EQ(JCUrl("http://host").encode2(), "http://host/");
    JCUrl file("/tmp/a b.js?q=x y");
    // Blanks become "+" in path and query of an http URL, but a file URL keeps them, so its text
    // still matches the name on disk.
    EXPECT_EQ(file.encode2(), file.toString());
    EXPECT_EQ(file.encode2(), "file:///tmp/a b.js?q=x y");
}

// With lower set, host and path are lowered but the query keeps its case. A URL that fails to
// parse gives the key "/", and protocol tells how far it got: 4 when no scheme matched, 0 for
// "httpx", which was recognised as http.
TEST(NormalizePath, CanonicalKeys) {
    struct { const char* url; bool lower; const char* want; int protocol; } cases[] = {
        {"http://Host/A/./B/../C.PNG?X=1", true, "http://host/a/c.png?X=1", 0},
        {"http://Host/A/./B/../C.PNG?X=1", false, "http://Host/A/C.PNG?X=1", 0},
        {"https://host", true, "https://host/", 1},
        {"/Var/G/Main.JS?v=2", true, "file:///var/g/main.js", 3},  // no query for files
        {"/Var/G/Main.JS?v=2", false, "file:///Var/G/Main.JS", 3},
        {"mailto:x", true, "/", 4},
        {"httpx://h", true, "/", 0},
        {nullptr, true, "/", 4},
    };
    for (auto c : cases) {
        // No case expects -1, so a call that leaves protocol unset is noticed.
        int protocol = -1;
        omsa_test::LogCapture quiet;
        EXPECT_EQ(omsa::normalizePath(c.url, c.lower, protocol), c.want) << (c.url ? c.url : "null");
        EXPECT_EQ(protocol, c.protocol) << (c.url ? c.url : "null");
    }
}

}  // namespace OMSA_UNITY_ID
