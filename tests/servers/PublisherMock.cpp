// The publisher's server for tests; see PublisherMock.h.
#include "servers/PublisherMock.h"
#include "support/GiveUp.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace omsa_test {

namespace {

// Undoes form encoding: "a%20b+c" becomes "a b c". A percent sign without two hex digits after it
// is kept as it stands, so "100%" and "%zz" come out unchanged.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// A linear search that keeps a missing key apart from an empty value: the first gives null, the
// second "".
nlohmann::json PublisherMock::Request::field(const std::string& key) const {
    for (const auto& [k, v] : pairs) {
        if (k == key) return v;
    }
    return nullptr;
}

std::vector<std::string> PublisherMock::Request::keys() const {
    std::vector<std::string> out;
    for (const auto& pair : pairs) out.push_back(pair.first);
    return out;
}

// Splits before decoding, so an escaped "%26" or "%3D" stays part of its key or value. For
// "a=1&&b&c=x=y" the pairs are a with "1", b with "" and c with "x=y": empty pieces are skipped,
// and only the first "=" separates.
std::vector<std::pair<std::string, std::string>> PublisherMock::formPairs(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // The last piece sets end to the body's size, so start becomes size + 1 and the loop ends. An
    // empty body never enters it.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (!pair.empty()) {
            // Without "=", eq is npos and substr(0, eq) takes the whole piece as the key.
            out.emplace_back(decode(pair.substr(0, eq)), eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

PublisherMock::PublisherMock() {
    m_kServer.http().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        Request seen;
        seen.path = req.path;
        seen.contentType = req.get_header_value("Content-Type");
        seen.body = req.body;
        seen.pairs = formPairs(req.body);
        std::optional<Reply> reply;
        {
            // The record and the choice of reply are made under one lock, so queued replies go out
            // in the order requests were recorded. The lock is dropped before the observer and
            // answer(), which may block for a long time.
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vRequests.push_back(seen);
            reply = takeLocked(seen.path);
        }
        m_kCond.notify_all();
        // Runs before the answer is written but after the reply was taken, so a reply queued from
        // here goes to a later request.
        if (m_fnRequestObserver) m_fnRequestObserver(seen);
        if (!reply) {
            res.status = 404;
            return;
        }
        answer(*reply, res);
    });
    // Pages: a queued reply, else a small page naming its path.
    m_kServer.http().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        Page seen;
        seen.path = req.path;
        const size_t query = req.target.find('?');
        // The query is cut from the raw target, so it stays percent-encoded, unlike the pairs of a
        // form.
        if (query != std::string::npos) seen.query = req.target.substr(query + 1);
        seen.userAgent = req.get_header_value("User-Agent");
        std::optional<Reply> reply;
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vPages.push_back(seen);
            // Pages and forms draw on the same queues: a GET and a POST to one path compete for
            // the same queued replies.
            reply = takeLocked(seen.path);
        }
        m_kCond.notify_all();
        if (m_fnPageObserver) m_fnPageObserver(seen);
        // Unlike a form, a page with no reply set up gets a 200, so a browser can load any path.
        answer(reply ? *reply : raw(200, "<html><body>" + seen.path + "</body></html>"), res);
    });
}

// A queued reply is moved out and used once; a served one is copied and remains. An emptied queue
// keeps its map entry, hence the check for empty as well as for absent.
std::optional<PublisherMock::Reply> PublisherMock::takeLocked(const std::string& path) {
    auto it = m_kQueues.find(path);
    if (it == m_kQueues.end() || it->second.empty()) {
        const auto served = m_kServed.find(path);
        if (served == m_kServed.end()) return std::nullopt;
        return served->second;
    }
    Reply reply = std::move(it->second.front());
    it->second.pop_front();
    return reply;
}

void PublisherMock::answer(const Reply& reply, httplib::Response& res) {
    // Nothing is sent while this waits, not even a status line, and the server thread stays
    // occupied. After the release or kGiveUp the client gets a 500, whatever else the reply holds.
    if (reply.stall) {
        m_kServer.waitForRelease(omsa_test::kGiveUp);
        res.status = 500;
        return;
    }
    res.status = reply.status;
    if (!reply.location.empty()) res.set_header("Location", reply.location);
    if (!reply.unsized) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    // reply is captured by value because httplib calls the provider after the handler has
    // returned, when the referenced reply may be gone.
    res.set_chunked_content_provider(reply.contentType, [this, reply](size_t offset, httplib::DataSink& sink) {
        constexpr size_t kChunk = 64 * 1024;
        if (offset < reply.body.size()) {
            // A body of 150000 bytes goes out as 65536, 65536 and 18928, since offset advances by
            // what was written. Once it passes the body's end it stays past it, so only the
            // endless part follows.
            const size_t n = std::min(kChunk, reply.body.size() - offset);
            return sink.write(reply.body.data() + offset, n);
        }
        // A timeout of zero polls the gate between pieces. done() ends the chunked body properly,
        // so the reader sees a complete reply, not a dropped connection.
        if (reply.endless.empty() || m_kServer.waitForRelease(std::chrono::milliseconds(0))) {
            sink.done();
            return true;
        }
        // This fails once the reader has gone, and the false it returns ends the reply.
        return sink.write(reply.endless.data(), reply.endless.size());
    });
}

std::vector<PublisherMock::Page> PublisherMock::pages() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vPages;
}

bool PublisherMock::waitForPages(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    // n is the total of pages since construction; forms are counted apart by waitForRequests().
    return m_kCond.wait_for(lock, timeout, [&] { return m_vPages.size() >= n; });
}

bool PublisherMock::start(int port) {
    // Every reply closes its connection. The web engine sends a load on a kept-alive
    // connection without a second try when the server's end of it closes as the request
    // goes (after the server's second idle), and the load fails ("Connection terminated
    // unexpectedly"): a test whose player paused that long lost its next page.
    m_kServer.http().set_keep_alive_max_count(1);
    return m_kServer.start(port);
}

void PublisherMock::queue(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_kQueues[path].push_back(std::move(reply));
}

void PublisherMock::serve(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // Replaces any reply served before for this path, where queue() adds behind the earlier ones.
    m_kServed[path] = std::move(reply);
}

PublisherMock::Reply PublisherMock::json(const nlohmann::json& reply, const std::string& contentType) {
    Reply r;
    r.body = reply.dump();
    r.contentType = contentType;
    return r;
}

PublisherMock::Reply PublisherMock::redirect(const std::string& url) {
    Reply r = raw(302, "");
    // answer() sends a Location header only when this is not empty, so an empty url gives a bare
    // 302.
    r.location = url;
    return r;
}

PublisherMock::Reply PublisherMock::raw(int status, const std::string& body, const std::string& contentType) {
    Reply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

PublisherMock::Reply PublisherMock::unsized(const std::string& body, const std::string& contentType) {
    Reply r = raw(200, body, contentType);
    r.unsized = true;
    return r;
}

PublisherMock::Reply PublisherMock::endless(const std::string& head, const std::string& piece,
                                            const std::string& contentType) {
    Reply r = unsized(head, contentType);
    // An empty piece makes this the same as unsized(): the reply ends after head.
    r.endless = piece;
    return r;
}

PublisherMock::Reply PublisherMock::stall() {
    Reply r;
    r.stall = true;
    return r;
}

std::vector<PublisherMock::Request> PublisherMock::requests() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vRequests;
}

std::vector<PublisherMock::Request> PublisherMock::requests(const std::string& path) const {
    std::vector<Request> out;
    // requests() takes the lock and returns a copy. Holding m_kLock here as well would deadlock,
    // as std::mutex is not recursive.
    for (const Request& r : requests()) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

bool PublisherMock::waitForRequests(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    return m_kCond.wait_for(lock, timeout, [&] { return m_vRequests.size() >= n; });
}

}  // namespace omsa_test
