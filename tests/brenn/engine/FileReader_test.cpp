// "FileReader" on a whole engine: text and binary reads of local files and of URLs on a
// loopback server, byte-order marks, text that is not UTF-8, the engine's compressed
// form, failures with their names and codes, synchronous reads and a read that takes a
// pending one over. The files bundle records every event in window.events.
#include <httplib.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "EngineFixture.h"
#include "servers/LoopbackServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

// The engine's compressed form: tag, the size it announces (little-endian), zlib stream.
std::string compressed(const std::string& text, int32_t announced) {
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::string stream(length, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
             static_cast<uLong>(text.size()));
    stream.resize(length);
    const auto size = static_cast<uint32_t>(announced);
    std::string header = "KelvradCompress=true";
    for (int i = 0; i < 4; ++i) header += static_cast<char>((size >> (8 * i)) & 0xFF);
    return header + stream;
}

class FileReaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_server.http().Get("/text.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\xEF\xBB\xBFserved text", "text/plain");
        });
        m_server.http().Get("/missing.txt", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        m_server.http().Get(R"(/gbk/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\xC4\xE3\xBA\xC3", "text/plain");
        });
        omsa_test::addStallingRoute(m_server, "/stall", 100, 10);
        ASSERT_TRUE(m_server.start());
        startEngine("files");
        eval("showAlertOnJsException(false)");
    }
    void TearDown() override {
        m_server.release();
        EngineTest::TearDown();
    }

    // Writes a fixture file and gives its path.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir / name;
        omsa_test::writeFile(path, bytes);
        return path;
    }
    // Starts a watched read of path ("text" or "binary"), with setup run on the reader
    // first, and gives the events once the read has ended.
    std::string read(const std::string& path, const std::string& mode = "text", const std::string& setup = "") {
        eval("startRead('" + path + "', '" + mode + "'" + (setup.empty() ? "" : ", function (r) {" + setup + "}") +
             "); 0");
        if (!evalUntil("done")) return "<no loadend>";
        return eval("events.join('|')");
    }

    omsa_test::TempDir m_dir;
    omsa_test::LoopbackServer m_server;
};

TEST_F(FileReaderTest, EveryLeadingByteOrderMarkGoesAndTheReaderIsIdleAfterwards) {
    const std::string path = file("bom.txt", "\xEF\xBB\xBF\xEF\xBB\xBFsome text\xEF\xBB\xBF");
    EXPECT_EQ(read(path), "loadstart:1|load:2:\"some text\xEF\xBB\xBF\":|loadend:2:");
    EXPECT_EQ(eval("lastReader.readyState + '|' + describe(lastReader.result) + '|' + lastReader.error"),
              "0|undefined|");
    EXPECT_EQ(eval("lastFile.size + '|' + lastFile.name"), "12|bom.txt");
    // A file of just a mark has no data.
    EXPECT_EQ(read(file("mark.txt", "\xEF\xBB\xBF")), "loadstart:1|load:2:null:|loadend:2:");
    EXPECT_EQ(eval("String(lastFile.size)"), "0");
    // Its constants, on every reader.
    EXPECT_EQ(eval("[lastReader.EMPTY, lastReader.LOADING, lastReader.DONE].join()"), "0,1,2");
}

TEST_F(FileReaderTest, BinaryReadsKeepEveryByteAndTextCanComeAsABuffer) {
    const std::string path = file("bytes.bin", std::string("\xEF\xBB\xBF\x00\x01\xFF", 6));
    EXPECT_EQ(read(path, "binary"), "loadstart:1|load:2:ab[239,187,191,0,1,255]:|loadend:2:");
    EXPECT_EQ(read(file("t.txt", "\xEF\xBB\xBFhi"), "text", "r.responseType = 1;"),
              "loadstart:1|load:2:ab[104,105]:|loadend:2:");
}

TEST_F(FileReaderTest, TextThatIsNotUTF8IsLoggedAndStillDelivered) {
    omsa_test::LogCapture log;
    EXPECT_EQ(read(file("gbk.txt", "\xC4\xE3\xBA\xC3"), "text", "r.responseType = 1;"),
              "loadstart:1|load:2:ab[196,227,186,195]:|loadend:2:");
    EXPECT_TRUE(log.contains("严重错误 iOS does not support non utf8 format files url=gbk.txt")) << log.text();

    // A name too long for the line's buffer is cut, not written past it.
    const std::string name(3000, 'n');
    log.clear();
    EXPECT_EQ(read(m_server.url("/gbk/" + name), "binary"), "loadstart:1|load:2:ab[196,227,186,195]:|loadend:2:");
    log.clear();
    read(m_server.url("/gbk/" + name));
    for (const auto& line : log.lines()) {
        if (line.text.find("严重错误") != std::string::npos) {
            EXPECT_LE(line.text.size(), 1023u);
        }
    }
    EXPECT_TRUE(log.contains("url=nnnn"));
}

TEST_F(FileReaderTest, TheCompressedFormIsInflated) {
    omsa_test::LogCapture log;
    const std::string text = "inflated text, inflated text, inflated text";
    EXPECT_EQ(read(file("c.txt", compressed(text, static_cast<int32_t>(text.size())))),
              "loadstart:1|load:2:\"" + text + "\":|loadend:2:");
    EXPECT_TRUE(log.contains("OmsaUncompress time=")) << log.text();
    EXPECT_TRUE(log.contains("fileName=c.txt"));
    EXPECT_EQ(read(file("c.bin", compressed("\x01\x02", 2)), "binary"), "loadstart:1|load:2:ab[1,2]:|loadend:2:");
}

// An announced size outside 1 byte to 1 GB, or a stream that does not inflate into it,
// fails with an empty name; a stream shorter than announced gives what it holds.
TEST_F(FileReaderTest, CompressedHeadersThatDoNotHoldFail) {
    const std::string text = "thirteen byte";
    std::string garbage = compressed(text, 13);
    garbage.replace(30, 4, "\xFF\xFF\xFF\xFF");
    const std::string failed = "loadstart:1|error::2:NotReadableError:null|loadend:2:NotReadableError";
    const struct {
        const char* name;
        std::string bytes;
        std::string events;
    } cases[] = {
        {"size 0", compressed(text, 0), failed},
        {"negative size", compressed(text, -1), failed},
        {"beyond 1 GB", compressed(text, (1 << 30) + 1), failed},
        {"smaller than the data", compressed(text, 3), failed},
        {"garbage stream", garbage, failed},
        {"cut stream", compressed(text, 13).substr(0, 30), failed},
        {"header only", compressed(text, 13).substr(0, 24), failed},
        {"larger than the data", compressed(text, 100), "loadstart:1|load:2:\"thirteen byte\":|loadend:2:"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(file("bad.txt", c.bytes)), c.events) << c.name;
}

TEST_F(FileReaderTest, FailuresNameTheirKindAndKeepTheResourcesCodes) {
    EXPECT_EQ(read(m_dir / "missing.txt"),
              "loadstart:1|error:NotFoundError:2:NotReadableError:null|loadend:2:NotReadableError");
    EXPECT_EQ(eval("lastReader.getErrorCode() + '|' + lastReader.getHttpCode()"), "1|0");

    omsa_test::LogCapture log;
    EXPECT_EQ(read(m_server.url("/missing.txt")),
              "loadstart:1|error:UnknownError:2:NotReadableError:null|loadend:2:NotReadableError");
    EXPECT_EQ(eval("lastReader.getErrorCode() + '|' + lastReader.getHttpCode() + '|' + lastReader.getSVIP()"),
              "0|404|127.0.0.1");
    EXPECT_TRUE(log.contains("JCFileRes::onDownloadError file error"));

    // A refused connection; the resource's own error line is left out on request.
    omsa_test::RefusedPort refused;
    log.clear();
    EXPECT_EQ(read(refused.url("/x.txt"), "text", "r.setIgnoreError(true); r.setConnTimeout(5); r.setOptTimeout(5);"),
              "loadstart:1|error:UnknownError:2:NotReadableError:null|loadend:2:NotReadableError");
    EXPECT_EQ(eval("String(lastReader.getErrorCode())"), "7");
    EXPECT_FALSE(log.contains("JCFileRes::onDownloadError"));
}

TEST_F(FileReaderTest, ReadsOverHttp) {
    EXPECT_EQ(read(m_server.url("/text.txt")), "loadstart:1|load:2:\"served text\":|loadend:2:");
    EXPECT_EQ(eval("lastFile.name"), "text.txt");
}

// The application's file-data hook, installed through the host, sees every file the
// engine loads, local or served, and what it returns is what the script reads; without
// it the bytes stay as they are.
TEST_F(FileReaderTest, TheHostsFileDataHookReplacesWhatALoadBrings) {
    struct Hook {
        Hook() {
            brennRuntime::setFileDataHandler([](char* data, int& len) -> char* {
                const std::string replaced = std::string(data, static_cast<size_t>(len)) + ", hooked";
                char* block = omsa::_brenn_mallocData(static_cast<int>(replaced.size()));
                std::copy(replaced.begin(), replaced.end(), block);
                len = static_cast<int>(replaced.size());
                return block;
            });
        }
        ~Hook() { brennRuntime::setFileDataHandler(nullptr); }
    };
    const std::string path = file("plain.txt", "as written");
    {
        Hook hook;
        EXPECT_EQ(read(path), "loadstart:1|load:2:\"as written, hooked\":|loadend:2:");
        EXPECT_EQ(read(m_server.url("/text.txt")), "loadstart:1|load:2:\"served text, hooked\":|loadend:2:");
    }
    EXPECT_EQ(read(path), "loadstart:1|load:2:\"as written\":|loadend:2:");
}

// A synchronous read takes the local copy and ends before the call returns.
TEST_F(FileReaderTest, SynchronousReadsEndBeforeTheCallReturns) {
    const std::string path = file("sync.txt", "now");
    EXPECT_EQ(eval("startRead('" + path + "', 'text', function (r) { r.sync = true; }); events.join('|')"),
              "loadstart:1|load:2:\"now\":|loadend:2:");
    EXPECT_EQ(eval("startRead('" + m_dir / "gone.txt" + "', 'text', function (r) { r.sync = true; }); events.join('|')"),
              "loadstart:1|error:NotFoundError:2:NotReadableError:null|loadend:2:NotReadableError");
}

TEST_F(FileReaderTest, AbortThrowsAndADataUrlReadDoesNothing) {
    EXPECT_EQ(eval("try { new FileReader().abort(); 'no' } catch (e) { e }"), "abort not impl");
    EXPECT_EQ(eval("events = []; var r = watch(new FileReader()); r.readAsDataURL(new File('" + file("d.txt", "d") +
                   "')); events.length + '|' + r.readyState"),
              "0|0");
    // Something that is not a File starts nothing.
    EXPECT_EQ(eval("events = []; r.readAsText({}); r.readAsArrayBuffer('x'); events.length + '|' + r.readyState"),
              "0|0");
}

// A read started while another is pending takes the reader over; the first read's
// answer, when it comes, is dropped.
TEST_F(FileReaderTest, ALaterReadTakesAPendingOneOver) {
    omsa_test::LogCapture log;
    eval("events = []; done = false; var r = watch(new FileReader()); r.readAsText(new File('" + m_server.url("/stall") +
         "')); 0");
    const std::string local = file("later.txt", "later");
    eval("r.readAsText(new File('" + local + "')); 0");
    ASSERT_TRUE(evalUntil("done"));
    m_server.release();
    ASSERT_TRUE(log.waitFor("JCFileRes::onDownloadError"));
    // The answer was posted before this evaluation: it has run.
    EXPECT_EQ(eval("events.join('|')"), "loadstart:1|loadstart:1|load:2:\"later\":|loadend:2:");
}

class DomParserLoadTest : public FileReaderTest {};

TEST_F(DomParserLoadTest, LoadsAndParsesFilesAndUrls) {
    m_server.http().Get("/doc.xml", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<root kind='http'><child/></root>", "text/xml");
    });
    const std::string local = file("doc.xml", "<root kind='file'>text<child/></root>");
    omsa_test::LogCapture log;
    const std::string load =
        "var got = []; var p = new _DOMParser(); p.onload = function () { var root = this.getResult().childNodes[0];"
        "  got.push(root ? root.nodeName + ':' + root.attributes[0].nodeValue + ':' + root.childNodes.length : 'empty');"
        "};"
        "p.onerror = function (code) { got.push('error:' + code); }; p.src = ";
    eval(load + "'file://" + local + "'; 0");
    ASSERT_TRUE(evalUntil("got.length === 1"));
    EXPECT_EQ(eval("got[0] + '|' + p.src"), "root:file:2|file://" + local);
    EXPECT_TRUE(log.contains("download xml file seccuss! file://" + local));

    // The query may carry a token: the line shows the URL without it.
    eval(load + "'" + m_server.url("/doc.xml?token=SECRET") + "'; 0");
    ASSERT_TRUE(evalUntil("got.length === 1"));
    EXPECT_EQ(eval("got[0]"), "root:http:1");
    EXPECT_TRUE(log.contains("download xml file seccuss! " + m_server.url("/doc.xml")));
    EXPECT_FALSE(log.contains("SECRET"));

    // Failures: the resource's code (a local file that cannot be read: 1; an HTTP error:
    // no transfer error, 0).
    eval(load + "'file://" + m_dir / "none.xml" + "'; 0");
    ASSERT_TRUE(evalUntil("got.length === 1"));
    EXPECT_EQ(eval("got[0]"), "error:1");
    eval(load + "'" + m_server.url("/missing.txt") + "'; 0");
    ASSERT_TRUE(evalUntil("got.length === 1"));
    EXPECT_EQ(eval("got[0]"), "error:0");

    // Malformed text still ends in onload, with an empty document.
    const std::string bad = file("bad.xml", "<root><open></root>");
    eval(load + "'file://" + bad + "'; 0");
    ASSERT_TRUE(evalUntil("got.length === 1"));
    EXPECT_EQ(eval("got[0]"), "empty");
    EXPECT_TRUE(log.contains("JSXmlDocument::parse error:"));
    EXPECT_FALSE(log.contains("<open>"));
}

}  // namespace OMSA_UNITY_ID
