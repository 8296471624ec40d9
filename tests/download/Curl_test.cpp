/*
 * Drives one Curl object at a time through real transfers against a loopback server and checks the
 * result code, status, header text and body it leaves behind. URL encoding, header lookup and
 * buffer growth need no server and come first. The transfer tests share a fixture that makes a new
 * server, request log and Curl for each test, while the download settings are process-wide statics
 * and are therefore reset before and after. Several tests run more than one transfer on the same
 * Curl, so that the second shows whether anything of the first stayed in the handle.
 */
#include "common/downloadMgr/Curl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "download/DownloadTestSupport.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::__Buffer;
using omsa::Curl;
using omsa::JCDownloadMgr;
using namespace omsa_test;

// The input may be null, as in the last row of the table, and then the expected result is an empty
// string.
struct EncodeCase {
    const char* in;
    const char* out;
};

class EncodeURITest : public ::testing::TestWithParam<EncodeCase> {};

// Escaping depends on where a character stands: ^ and | are escaped before the question mark but
// not after it, a single quote after it but not before, so "x^y?a^b" becomes "x%5Ey?a^b". A
// percent sign stays as it is, which keeps text such as "a%20b" from being escaped twice.
TEST_P(EncodeURITest, EncodesOnlyWhatAUrlCannotCarry) {
    EXPECT_EQ(Curl::encodeURI(GetParam().in), GetParam().out);
}

// Text outside ASCII is escaped byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeURITest,
    ::testing::Values(EncodeCase{"http://h/a b#c", "http://h/a%20b%23c"}, EncodeCase{"x^y?a^b", "x%5Ey?a^b"},
                      EncodeCase{"x|y?a|b", "x%7Cy?a|b"}, EncodeCase{"it's?q='", "it's?q=%27"},
                      EncodeCase{"a%20b", "a%20b"}, EncodeCase{"\xC3\xA9", "%C3%A9"},
                      EncodeCase{"<>\"{}`\\\t", "%3C%3E%22%7B%7D%60%5C%09"},
                      EncodeCase{"!$&*+,-./:;=?@_~%()[]", "!$&*+,-./:;=?@_~%()[]"}, EncodeCase{nullptr, ""}));

TEST(CurlHeaders, HeadInfoIsTheTextUpToTheNextLineEnd) {
    // The last header has no line end after it, so looking it up gives nothing although its name
    // is there. A value starts right after the searched name, which is why the results keep the
    // space that follows the colon.
    std::string header = "HTTP/1.1 200 OK\r\nETag: \"abc\"\r\nLast-Modified: Mon\r\nX-Tail: t";
    EXPECT_EQ(Curl::getHeadInfo(header, "ETag:"), " \"abc\"");
    EXPECT_EQ(Curl::getHeadInfo(header, "Last-Modified:"), " Mon");
    EXPECT_EQ(Curl::getHeadInfo(header, "etag:"), "");      // exact case
    EXPECT_EQ(Curl::getHeadInfo(header, "X-Tail:"), "");     // no line end follows
    EXPECT_EQ(Curl::getHeadInfo(header, "HTTP/1.1"), "");    // found at position 0
    EXPECT_EQ(Curl::getHeadInfo(header, ""), "");
    EXPECT_EQ(Curl::getHeadInfo(header, nullptr), "");
}

TEST(CurlBuffer, GrowsFrom16KiBByDoublingAndKeepsItsBytes) {
    __Buffer b;
    b.AddData("ab", 2);
    EXPECT_EQ(b.m_nBufferLen, 16384u);
    std::string big = patternBody(40000);
    b.AddData(big.data(), big.size());
    // The 2 bytes already held and the 40000 new ones need 40002, so the capacity doubles twice,
    // 16384 to 32768 to 65536, the first size that fits.
    EXPECT_EQ(b.m_nBufferLen, 65536u);
    ASSERT_EQ(b.m_nDataLen, 40002u);
    EXPECT_EQ(std::string(b.m_pBuffer, 2), "ab");
    EXPECT_EQ(std::string(b.m_pBuffer + 2, 40000), big);
}

class CurlTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDownloadSettings();
        addStandardRoutes(server, log);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the handle is released
        // while the server still exists.
        curl.Release();
        resetDownloadSettings();
    }

    // Copies by length, because a body may contain zero bytes; a null or empty buffer reads as an
    // empty string.
    std::string body(__Buffer* out) const {
        return out && out->m_nDataLen ? std::string(out->m_pBuffer, out->m_nDataLen) : std::string();
    }
    // The callers do not free the returned buffer, and they read it before they start another
    // transfer on the same Curl.
    __Buffer* get(const std::string& url, int optTimeout = 0) {
        __Buffer* out = nullptr;
        curl.query(url.c_str(), &out, nullptr, 0, false, optTimeout, 0, Curl::NoHeader, nullptr, false);
        return out;
    }

    LoopbackServer server;
    RequestLog log;
    Curl curl;
};

TEST_F(CurlTransferTest, GetCollectsBodyStatusHeaderAndAddresses) {
    __Buffer* out = get(server.url("/body"));
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 200);
    EXPECT_EQ(body(out), "hello world");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(curl.m_strHeader.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(curl.m_strHeader.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(curl.m_strSvIP, "127.0.0.1");
    EXPECT_EQ(curl.m_strLocalIP, "127.0.0.1");
}

TEST_F(CurlTransferTest, ErrorStatusDropsTheBodyButKeepsStatusAndHeader) {
    __Buffer* out = get(server.url("/missing"));
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 404);
    EXPECT_EQ(body(out), "");
    EXPECT_NE(curl.m_strHeader.find("404"), std::string::npos);
}

TEST_F(CurlTransferTest, RefusedConnectionReportsNoStatusAndNoEarlierAddresses) {
    get(server.url("/body"));
    // The addresses must be filled in first; otherwise finding them empty after the refused
    // connection would not show that they were cleared.
    ASSERT_EQ(curl.m_strSvIP, "127.0.0.1");
    RefusedPort refused;
    __Buffer* out = get(refused.url("/x"));
    EXPECT_EQ(curl.m_nCurlRet, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(curl.m_nResponseCode, 0);
    EXPECT_EQ(body(out), "");
    EXPECT_EQ(curl.m_strSvIP, "");
    EXPECT_EQ(curl.m_strLocalIP, "");
}

TEST_F(CurlTransferTest, HeaderOnlyReturnsTheHeaderTextAsBody) {
    __Buffer* out = nullptr;
    curl.downloadHeader(server.url("/body").c_str(), &out, 0);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 200);
    EXPECT_FALSE(curl.m_strHeader.empty());
    EXPECT_EQ(body(out), curl.m_strHeader);
    EXPECT_EQ(curl.m_strHeader.find("hello"), std::string::npos);

    // The buffer pointer still refers to the result of the first call here, so the empty body also
    // shows that the earlier header text is gone.
    curl.downloadHeader(server.url("/missing").c_str(), &out, 0);
    EXPECT_EQ(curl.m_nResponseCode, 404);
    EXPECT_EQ(body(out), "");

    // The header-only settings do not leak into the next transfer of the handle.
    EXPECT_EQ(body(get(server.url("/body"))), "hello world");
}

TEST_F(CurlTransferTest, PostSendsExactlyTheBodyAndAnEmptyBodyMakesAGet) {
    // The array holds 8 bytes with its terminator, so 7 are sent, among them the embedded zero.
    // The length alone decides the method: the second query passes the same pointer with length 0
    // and arrives as a GET.
    const char payload[] = "a=1\0b=2";
    __Buffer* out = nullptr;
    curl.query(server.url("/echo").c_str(), &out, payload, sizeof payload - 1);
    EXPECT_EQ(body(out), std::string("POST\n") + std::string(payload, sizeof payload - 1));
    curl.query(server.url("/echo").c_str(), &out, payload, 0);
    EXPECT_EQ(body(out), "GET\n");
}

TEST_F(CurlTransferTest, RequestHeaderLinesAreSentOnlyWithTheirTransfer) {
    __Buffer* out = nullptr;
    std::vector<std::string> headers{"X-Test: on"};
    std::string url = server.url("/header?name=X-Test");
    curl.query(url.c_str(), &out, nullptr, 0, false, 0, 0, headers, nullptr, false);
    EXPECT_EQ(body(out), "on");
    // The same handle asks again without header lines; the route answers with an empty body when
    // the request does not carry X-Test.
    EXPECT_EQ(body(get(url)), "");
}

TEST_F(CurlTransferTest, RedirectsAreFollowedUpToTwentyOverHttpOnly) {
    // The route counts down to /r/0, so /r/20 takes exactly 20 redirects and /r/21 one more than
    // is allowed.
    EXPECT_EQ(body(get(server.url("/r/20"))), "done");
    EXPECT_EQ(curl.m_nCurlRet, 0);

    // The last case is not a redirect: the protocol limit holds for the first URL as well. The
    // status is 0 in each case, even where the server did answer with redirects.
    struct Case {
        std::string url;
        int result;
    } cases[] = {
        {server.url("/r/21"), CURLE_TOO_MANY_REDIRECTS},
        {server.url("/to?u=file:///etc/hostname"), CURLE_UNSUPPORTED_PROTOCOL},
        {server.url("/to?u=ftp://127.0.0.1:1/x"), CURLE_UNSUPPORTED_PROTOCOL},
        {"file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const Case& c : cases) {
        __Buffer* out = get(c.url);
        EXPECT_EQ(curl.m_nCurlRet, c.result) << c.url;
        EXPECT_EQ(curl.m_nResponseCode, 0) << c.url;
        EXPECT_EQ(body(out), "") << c.url;
    }
}

TEST_F(CurlTransferTest, StalledBodyEndsByTheNoResponseCheckKeepingTheBytes) {
    // In milliseconds. The route promises 1000 bytes and sends 100, so the silence after them is
    // what ends the transfer; the 100 bytes stay in the buffer at this level.
    JCDownloadMgr::s_nNoResponseTimeout = 200;
    __Buffer* out = get(server.url("/stall"));
    EXPECT_EQ(curl.m_nCurlRet, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(curl.m_nResponseCode, 200);
    EXPECT_EQ(body(out), std::string(100, 'x'));
}

TEST_F(CurlTransferTest, StalledBodyEndsByTheOperationTimeoutKeepingTheBytes) {
    // A value of 0 keeps the no-response check from ending the transfer, which leaves the
    // operation timeout to do it and gives a different result code.
    JCDownloadMgr::s_nNoResponseTimeout = 0;
    get(server.url("/body"));  // an open connection, so that the reply starts well within the timeout
    __Buffer* out = get(server.url("/stall"), 2);
    EXPECT_EQ(curl.m_nCurlRet, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(curl.m_nResponseCode, 200);
    EXPECT_EQ(body(out), std::string(100, 'x'));
}

// Shared between a test and its progress callback: the callback records what it was told and
// returns the answer field, where a nonzero value aborts the transfer.
struct ProgressSeen {
    int calls = 0;
    unsigned total = 0;
    unsigned first = 0;
    unsigned last = 0;
    bool finiteSpeed = true;
    int answer = 0;
};

int recordProgress(unsigned total, unsigned received, float speed, void* user) {
    auto* seen = static_cast<ProgressSeen*>(user);
    if (seen->calls++ == 0) seen->first = received;
    seen->total = total;
    seen->last = received;
    // Stays false once a bad speed was seen, so a single infinite or NaN value, as a division by
    // zero elapsed time would give, fails the test even if later ones are fine.
    if (!std::isfinite(speed) || speed < 0) seen->finiteSpeed = false;
    return seen->answer;
}

TEST_F(CurlTransferTest, ProgressReportsCountsAndAFiniteSpeedAndCanAbort) {
    ProgressSeen seen;
    curl.m_pProgressFunc = recordProgress;
    curl.m_pProgressUserData = &seen;
    __Buffer* out = get(server.url("/file"));
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(out->m_nDataLen, 1u << 20);
    EXPECT_GT(seen.calls, 0);
    EXPECT_EQ(seen.total, 1u << 20);
    EXPECT_EQ(seen.last, 1u << 20);
    EXPECT_TRUE(seen.finiteSpeed);

    ProgressSeen abort;
    abort.answer = 1;
    curl.m_pProgressUserData = &abort;
    out = get(server.url("/file"));
    EXPECT_EQ(curl.m_nCurlRet, CURLE_ABORTED_BY_CALLBACK);
    // The first call already answers 1, and the callback must not be called again after that.
    EXPECT_EQ(abort.calls, 1);
}

TEST_F(CurlTransferTest, CancelFlagAbortsAtTheNextTick) {
    // The no-response check would end the transfer with the same code, but SetUp leaves it at the
    // give-up bound, far later than a tick.
    JCDownloadMgr::m_bCancelTask = true;
    get(server.url("/stall"));
    EXPECT_EQ(curl.m_nCurlRet, CURLE_ABORTED_BY_CALLBACK);
}

// The expected content equals what /file serves only because patternBody is deterministic and 1 <<
// 20 is also the default size in addStandardRoutes; the two sizes must change together.
class CurlFileTest : public CurlTransferTest {
protected:
    std::string url() { return server.url("/file"); }
    TempDir dir;
    std::string full = patternBody(1 << 20);
};

TEST_F(CurlFileTest, DownloadsIntoAMissingFile) {
    std::string path = dir / "f.bin";
    curl.downloadBigFile(url().c_str(), path.c_str(), 0);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 200);
    EXPECT_EQ(readFile(path), full);
    EXPECT_EQ(curl.m_strHeader, "");  // the size probe switches the header collection off
}

TEST_F(CurlFileTest, ResumesAShorterFileAndCountsItsBytesInTheProgress) {
    std::string path = dir / "f.bin";
    writeFile(path, full.substr(0, 300000));
    ProgressSeen seen;
    curl.m_pProgressFunc = recordProgress;
    curl.m_pProgressUserData = &seen;
    curl.downloadBigFile(url().c_str(), path.c_str(), 0);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 206);
    EXPECT_EQ(readFile(path), full);
    EXPECT_EQ(log.count("GET /file bytes=300000-"), 1u);
    EXPECT_EQ(seen.total, 1u << 20);
    // Received counts include the 300000 bytes already on disk: the server sends only the
    // remaining 748576, yet the progress runs up to the full 1048576.
    EXPECT_GT(seen.first, 300000u);
    EXPECT_EQ(seen.last, 1u << 20);
}

TEST_F(CurlFileTest, ACompleteFileIsNotTransferredAgain) {
    std::string path = dir / "f.bin";
    writeFile(path, full);
    // An impossible pointer, so that the null afterwards can only have been written by query.
    __Buffer* out = reinterpret_cast<__Buffer*>(1);
    curl.query(url().c_str(), &out, nullptr, 0, false, 0, 0, Curl::NoHeader, path.c_str(), true);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 200);
    // The route logs the request method, so a HEAD that asks for the size may appear here, but no
    // GET.
    for (const auto& line : log.lines()) EXPECT_NE(line.rfind("GET /file", 0), 0u) << line;
}

TEST_F(CurlFileTest, AnErrorPageNeverLandsInTheFile) {
    // A new file and a partial one: the 404 page and the 416 page stay out of both.
    std::string path = dir / "f.bin";
    curl.downloadBigFile(server.url("/missing").c_str(), path.c_str(), 0);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 404);
    EXPECT_EQ(readFile(path), "");

    // The 4 bytes on disk make the resume start at byte 4, the very end of the 4-byte page "nope",
    // so the server answers 416 instead of 404.
    writeFile(path, "part");
    curl.downloadBigFile(server.url("/missing").c_str(), path.c_str(), 0);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(curl.m_nResponseCode, 416);
    EXPECT_EQ(readFile(path), "part");
}

TEST_F(CurlFileTest, AFileThatCannotBeOpenedFailsWithoutATransfer) {
    std::string path = dir / "no/such/dir/f.bin";
    curl.downloadBigFile(url().c_str(), path.c_str(), 0);
    // This code stands here for a local file that could not be opened, with status 0 because no
    // reply was taken.
    EXPECT_EQ(curl.m_nCurlRet, CURLE_GOT_NOTHING);
    EXPECT_EQ(curl.m_nResponseCode, 0);
}

TEST_F(CurlTransferTest, FormsSendTheirFieldsAndRawPart) {
    __Buffer* out = nullptr;
    // Names and values alternate, so the count must be even. The raw part comes with its own
    // length, which lets the zero byte in it through.
    std::vector<std::string> fields{"a", "1", "b", "two words"};
    curl._PostMultipart(server.url("/form").c_str(), &out, fields, "blob", "x\0y", 3);
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(body(out), std::string("a=1\nb=two words\nblob=x\0y\n", 25));

    curl.PostMultipart(server.url("/form").c_str(), &out, "me", "data!", 5);
    EXPECT_EQ(body(out), "data=data!\nusername=me\n");
}

TEST_F(CurlTransferTest, FormsWithAnOddFieldCountSendNothing) {
    // Unlike the complete file, which sets the pointer to null, a refused form leaves it
    // untouched.
    __Buffer* out = reinterpret_cast<__Buffer*>(1);
    std::vector<std::string> fields{"a", "1", "b"};
    curl._PostMultipart(server.url("/form").c_str(), &out, fields, "blob", "x", 1);
    EXPECT_EQ(out, reinterpret_cast<__Buffer*>(1));
    EXPECT_EQ(log.count("POST /form"), 0u);
}

TEST_F(CurlTransferTest, UploadSendsTheFileWithItsName) {
    TempDir dir;
    writeFile(dir / "save.dat", "saved bytes");
    __Buffer* out = nullptr;
    curl.upload(server.url("/form").c_str(), &out, "me", (dir / "save.dat").c_str());
    EXPECT_EQ(curl.m_nCurlRet, 0);
    EXPECT_EQ(body(out), "upload[save.dat]=saved bytes\nusername=me\n");

    curl.upload(server.url("/form").c_str(), &out, "me", (dir / "missing.dat").c_str());
    EXPECT_EQ(curl.m_nCurlRet, CURLE_READ_ERROR);
    // Still the one request of the first upload: the unreadable file fails before anything reaches
    // the route.
    EXPECT_EQ(log.count("POST /form"), 1u);
}

TEST_F(CurlTransferTest, CookiesLiveInAPrivateJarAndAreSentBack) {
    TempDir dir;
    std::string jar = dir / "cookies.txt";
    curl.setCookieFile(jar.c_str());
    struct stat st {};
    // The jar exists with its private mode as soon as it is set, before the first transfer; the
    // mode is checked again below once cookies have been written.
    ASSERT_EQ(stat(jar.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    get(server.url("/set?n=keep&v=1"));
    get(server.url("/set?n=sess&v=2&session=1"));
    std::string sent = body(get(server.url("/cookies")));
    EXPECT_NE(sent.find("keep=1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("sess=2"), std::string::npos) << sent;
    // The jar is read while the handle is still in use, so the cookies must be written after a
    // transfer and not just on release. Name and value are tab-separated fields, and the session
    // cookie is stored too.
    std::string text = readFile(jar);
    EXPECT_NE(text.find("\tkeep\t1"), std::string::npos) << text;
    EXPECT_NE(text.find("\tsess\t2"), std::string::npos) << text;
    ASSERT_EQ(stat(jar.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    get(server.url("/del?n=keep"));
    EXPECT_EQ(body(get(server.url("/cookies"))), "sess=2");
    EXPECT_EQ(readFile(jar).find("\tkeep\t"), std::string::npos);
}

}  // namespace OMSA_UNITY_ID
