#pragma once
// Routes and helpers shared by the transfer and download-manager tests.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <httplib.h>

#include "common/JCBuffer.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "servers/LoopbackServer.h"
#include "support/GiveUp.h"

namespace omsa_test {

// The download settings every test starts from, so that no test sees another's: the
// process defaults but for the timeouts.
inline void resetDownloadSettings() {
    using omsa::JCDownloadMgr;
    JCDownloadMgr::m_bCancelTask = false;
    JCDownloadMgr::s_bEncodeURI = true;
    // A loopback transfer on a loaded machine may take seconds to connect (a TLS handshake
    // with a sanitized server) or to answer: the tests' transfers time out only past the
    // give-up bound, but where a test sets its own timeouts.
    JCDownloadMgr::s_nNoResponseTimeout = static_cast<int>(std::chrono::milliseconds(kGiveUp).count());
    JCDownloadMgr::s_curlProxyString.set("");
    JCDownloadMgr::s_nOptTimeout = 0;
    JCDownloadMgr::s_nConnTimeout = static_cast<int>(kGiveUp.count());
    JCDownloadMgr::s_bVerifyTLS = true;
    JCDownloadMgr::s_strCAFile.set("");
}

// A deterministic body of n bytes.
inline std::string patternBody(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// What the routes saw, readable from the test thread.
class RequestLog {
public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_vLines.push_back(line);
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vLines;
    }
    size_t count(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_kLock);
        size_t n = 0;
        for (const auto& l : m_vLines) n += l == line ? 1 : 0;
        return n;
    }

private:
    std::mutex m_kLock;
    std::vector<std::string> m_vLines;
};

// The routes every transfer test uses:
//   /body            200 "hello world"
//   /missing         404 "nope"
//   /echo            the method, a newline, then the request body (any method)
//   /header?name=N   the value of request header N
//   /r/N             a redirect to /r/N-1; /r/0 answers "done"
//   /to?u=URL        a redirect to URL
//   /file            fileSize bytes of patternBody, with Range support
//   /stall           headers for 1000 bytes, 100 sent, then held until released
//   /set?n=NAME&v=VALUE[&session=1]   sets a cookie (persistent unless session)
//   /del?n=NAME      deletes a cookie
//   /cookies         the Cookie header the request carried
//   /form            the multipart parts, one "name=content" or "name[filename]=content" line each
inline void addStandardRoutes(LoopbackServer& server, RequestLog& log, size_t fileSize = 1 << 20) {
    auto& http = server.http();
    http.Get("/body", [&log](const httplib::Request&, httplib::Response& res) {
        log.add("GET /body");
        res.set_content("hello world", "text/plain");
    });
    http.Get("/missing", [&log](const httplib::Request&, httplib::Response& res) {
        log.add("GET /missing");
        res.status = 404;
        res.set_content("nope", "text/plain");
    });
    auto echo = [&log](const httplib::Request& req, httplib::Response& res) {
        log.add(req.method + " /echo");
        res.set_content(req.method + "\n" + req.body, "application/octet-stream");
    };
    http.Get("/echo", echo);
    http.Post("/echo", echo);
    http.Get("/header", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value(req.get_param_value("name")), "text/plain");
    });
    http.Get(R"(/r/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        int n = std::stoi(req.matches[1]);
        if (n == 0) {
            res.set_content("done", "text/plain");
        } else {
            res.set_redirect("/r/" + std::to_string(n - 1));
        }
    });
    http.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("u"));
    });
    auto body = std::make_shared<std::string>(patternBody(fileSize));
    http.Get("/file", [&log, body](const httplib::Request& req, httplib::Response& res) {
        log.add(req.method + " /file" + (req.has_header("Range") ? " " + req.get_header_value("Range") : std::string()));
        res.set_content(*body, "application/octet-stream");
    });
    addStallingRoute(server, "/stall", 1000, 100);
    http.Get("/set", [](const httplib::Request& req, httplib::Response& res) {
        std::string cookie = req.get_param_value("n") + "=" + req.get_param_value("v") + "; Path=/";
        if (!req.has_param("session")) cookie += "; Max-Age=86400";
        res.set_header("Set-Cookie", cookie);
        res.set_content("set", "text/plain");
    });
    http.Get("/del", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Set-Cookie", req.get_param_value("n") + "=gone; Path=/; Max-Age=0");
        res.set_content("deleted", "text/plain");
    });
    http.Get("/cookies", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    http.Post("/form", [&log](const httplib::Request& req, httplib::Response& res) {
        log.add("POST /form");
        std::string out;
        for (const auto& [name, part] : req.files) {
            out += name;
            if (!part.filename.empty()) out += "[" + part.filename + "]";
            out += "=" + part.content + "\n";
        }
        res.set_content(out, "text/plain");
    });
}

// One finished request as its completion saw it.
struct Completion {
    std::string data;
    std::string localIP;
    std::string serverIP;
    int result = -1;
    int status = -1;
    std::string header;
    const void* thread = nullptr;
    std::string threadName;
};

// Collects completions by request id and lets the test wait for them, bounded.
class Completions {
public:
    omsa::JCDownloadMgr::CompleteFunc make(int id) {
        return [this, id](omsa::JCBuffer& data, const std::string& localIP, const std::string& serverIP, int result,
                          int status, const std::string& header) {
            Completion c;
            if (data.m_pPtr && data.length() > 0) c.data.assign(data.m_pPtr, data.length());
            c.localIP = localIP;
            c.serverIP = serverIP;
            c.result = result;
            c.status = status;
            c.header = header;
            c.thread = omsa::JCDataThreadBase::getCurThread();
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            c.threadName = name;
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                m_mapDone[id].push_back(c);
            }
            m_kCond.notify_all();
        };
    }

    // Waits until n completions in all arrived, at most 20 s.
    bool waitForCount(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kCond.wait_for(lock, omsa_test::kGiveUp, [&] { return countLocked() >= n; });
    }
    bool waitFor(int id) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kCond.wait_for(lock, omsa_test::kGiveUp, [&] { return m_mapDone.count(id) > 0; });
    }
    Completion get(int id) {
        std::lock_guard<std::mutex> lock(m_kLock);
        auto it = m_mapDone.find(id);
        return it == m_mapDone.end() || it->second.empty() ? Completion{} : it->second.front();
    }
    // How many times request id completed.
    size_t times(int id) {
        std::lock_guard<std::mutex> lock(m_kLock);
        auto it = m_mapDone.find(id);
        return it == m_mapDone.end() ? 0 : it->second.size();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return countLocked();
    }

private:
    size_t countLocked() const {
        size_t n = 0;
        for (const auto& [id, list] : m_mapDone) n += list.size();
        return n;
    }

    std::mutex m_kLock;
    std::condition_variable m_kCond;
    std::map<int, std::vector<Completion>> m_mapDone;
};

}  // namespace omsa_test
