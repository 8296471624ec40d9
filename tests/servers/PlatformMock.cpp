/*
 * Answers SDK requests from scripted replies and keeps a record of what was asked. One handler
 * takes every GET and POST: it decodes the request into fields, then records it and picks a reply
 * under a single lock, wakes waiting tests, calls the observer, and only then writes the answer.
 * Replies are built by the static factories and handed over with queue(), for one use, or serve(),
 * for repeated use. Two separate gates delay answers: releaseHeld() for held replies, and the
 * loopback server's release for stalled ones. encode() and decodeRequest() are the two directions
 * of the wire codec.
 */
#include "servers/PlatformMock.h"

#include <zlib.h>

#include <httplib.h>

#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"
#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"
#include "support/GiveUp.h"

namespace omsa_test {

namespace {

const std::string kBase = "/sdkapicoupon2/";

std::string zlibCompress(const std::string& data) {
    // size goes in as the capacity, the worst case for this input, and comes back from compress()
    // as the length written. The resize below cuts off the unused tail.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(size);
    return out;
}

nlohmann::json formFields(const std::string& body) {
    nlohmann::json fields = nlohmann::json::object();
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    // Each name keeps one value: a repeated name overwrites the earlier one.
    for (const auto& [k, v] : params) fields[k] = v;
    return fields;
}

}  // namespace

PlatformMock::PlatformMock(std::string table) : m_sTable(std::move(table)) { install(); }

PlatformMock::PlatformMock(std::string table, const std::string& certFile, const std::string& keyFile)
    : m_sTable(std::move(table)), m_kServer(certFile, keyFile) {
    install();
}

PlatformMock::~PlatformMock() {
    // Requests still coming (a page a web view loads) must find the records alive.
    releaseHeld();
    // m_kServer is declared before the lock, the queues and the records, so its own destructor
    // would run after theirs. Stopping it here joins the handler threads while those members still
    // exist. Held replies are let go first, or the join would wait for them.
    m_kServer.stop();
}

bool PlatformMock::start(int port) { return m_kServer.start(port); }

// The steps are base64, scramble, compress, and decodeRequest() undoes them in reverse. The table
// must be the same on both sides. When gzip fails the result is an empty string, not an error.
std::string PlatformMock::encode(const std::string& json, const std::string& table, bool zlib, bool lineBreaks) {
    std::string base64 = DecodeGzipBase64::base64Lines(json);
    if (!lineBreaks) {
        std::string oneLine;
        for (char c : base64) {
            if (c != '\r' && c != '\n') oneLine.push_back(c);
        }
        base64 = oneLine;
    }
    const std::string text = DecodeGzipBase64::scramble(base64, table);
    return zlib ? zlibCompress(text) : qdlLFCGzipUtillity::gzipData(text).value_or("");
}

nlohmann::json PlatformMock::decodeRequest(const std::string& body, const std::string& table) {
    const std::optional<std::string> text = qdlLFCGzipUtillity::uncompressZippedData(body);
    if (!text || text->size() < 2) return nullptr;
    const std::optional<std::string> base64 = DecodeGzipBase64::unscramble(*text, table);
    if (!base64) return nullptr;
    std::string oneLine;
    // Line breaks go before the strict decoder sees the text, so bodies with and without them
    // decode alike.
    for (char c : *base64) {
        if (c != '\r' && c != '\n') oneLine.push_back(c);
    }
    const std::optional<std::string> json = DecodeGzipBase64::base64DecodeStrict(oneLine);
    if (!json) return nullptr;
    // With exceptions turned off, bad JSON gives a discarded value, which the next line turns into
    // the same null as the other failures.
    nlohmann::json fields = nlohmann::json::parse(*json, nullptr, false);
    return fields.is_discarded() ? nlohmann::json() : fields;
}

PlatformMock::Reply PlatformMock::coded(const nlohmann::json& json, int status) {
    Reply r;
    r.kind = Reply::CODED_GZIP;
    r.json = json;
    r.status = status;
    return r;
}

PlatformMock::Reply PlatformMock::codedZlib(const nlohmann::json& json) {
    Reply r = coded(json);
    r.kind = Reply::CODED_ZLIB;
    return r;
}

PlatformMock::Reply PlatformMock::plain(const nlohmann::json& json, const std::string& contentType) {
    Reply r;
    r.kind = Reply::PLAIN_JSON;
    r.json = json;
    r.contentType = contentType;
    return r;
}

PlatformMock::Reply PlatformMock::raw(int status, const std::string& body, const std::string& contentType) {
    Reply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

PlatformMock::Reply PlatformMock::stall() {
    Reply r;
    r.kind = Reply::STALL;
    return r;
}

PlatformMock::Reply PlatformMock::closed() {
    Reply r;
    r.kind = Reply::CLOSE;
    return r;
}

// Wraps a reply of any kind, as in held(coded(json)); the delay comes before the status and body
// are set.
PlatformMock::Reply PlatformMock::held(Reply reply) {
    reply.held = true;
    return reply;
}

void PlatformMock::queue(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_kQueues[path].push_back(std::move(reply));
}

void PlatformMock::serve(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_kServed[path] = std::move(reply);
}

void PlatformMock::releaseHeld() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // The flag stays set, so replies held later go out without waiting. It is changed under
        // the lock so that a handler about to sleep cannot miss the wake-up.
        m_bHeldReleased = true;
    }
    m_kCond.notify_all();
}

std::vector<PlatformMock::Request> PlatformMock::requests() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_vRequests;
}

bool PlatformMock::waitForRequests(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    // n counts all requests since construction, not new ones: after two requests, waiting for the
    // next one means n = 3. This shares m_kCond with held replies, which is why notify_all is used
    // throughout.
    return m_kCond.wait_for(lock, timeout, [&] { return m_vRequests.size() >= n; });
}

void PlatformMock::install() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Request seen;
        // "/sdkapicoupon2/login" is recorded as "login", while a path outside the base, such as
        // "/page", keeps its leading slash. Keys given to queue() and serve() must follow the same
        // form.
        seen.path = req.path.rfind(kBase, 0) == 0 ? req.path.substr(kBase.size()) : req.path;
        seen.method = req.method;
        // The copy is an ordinary std::map, so unlike httplib's own headers it is looked up by the
        // exact case sent, and a repeated header keeps one value.
        for (const auto& [k, v] : req.headers) seen.headers[k] = v;
        seen.body = req.body;
        if (const size_t q = req.target.find('?'); q != std::string::npos) seen.query = req.target.substr(q + 1);
        const std::string type = req.get_header_value("Content-Type");
        if (req.method == "GET") {
            seen.fields = nlohmann::json::object();
            for (const auto& [k, v] : req.params) seen.fields[k] = v;
        } else if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            seen.fields = formFields(req.body);
        } else {
            // Any other type is taken as a coded body. One that does not decode leaves fields
            // null, but the request is still recorded and answered.
            seen.fields = decodeRequest(req.body, m_sTable);
        }
        Reply reply;
        bool found = false;
        {
            // Recording and picking share one lock, so requests arriving together on different
            // threads get queued replies in the order they are recorded.
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vRequests.push_back(seen);
            auto it = m_kQueues.find(seen.path);
            if (it != m_kQueues.end() && !it->second.empty()) {
                reply = std::move(it->second.front());
                it->second.pop_front();
                found = true;
            } else if (auto served = m_kServed.find(seen.path); served != m_kServed.end()) {
                // A served reply is copied and stays for the next request, where a queued one is
                // moved out and gone.
                reply = served->second;
                found = true;
            }
        }
        m_kCond.notify_all();
        // Called without m_kLock, so the observer may itself call queue() or requests(). A reply
        // it queues serves a later request, as this one's has already been picked.
        if (m_fnObserver) m_fnObserver(seen);
        if (found && reply.held) {
            std::unique_lock<std::mutex> lock(m_kLock);
            // The wait is bounded: after kGiveUp the reply goes out even if nobody released it.
            m_kCond.wait_for(lock, omsa_test::kGiveUp, [this] { return m_bHeldReleased; });
        }
        if (!found) {
            res.status = 404;
            return;
        }
        res.status = reply.status;
        switch (reply.kind) {
            case Reply::CODED_GZIP:
            case Reply::CODED_ZLIB:
                res.set_content(encode(reply.json.dump(), m_sTable, reply.kind == Reply::CODED_ZLIB), "text/html");
                break;
            case Reply::PLAIN_JSON:
                res.set_content(reply.json.dump(), reply.contentType);
                break;
            case Reply::RAW:
                res.set_content(reply.body, reply.contentType);
                break;
            case Reply::STALL:
            case Reply::CLOSE: {
                // Headers announce a body that never comes; the connection drops at once
                // (closed) or once the server is released (stall).
                const bool wait = reply.kind == Reply::STALL;
                // The provider runs after this handler has returned, so it captures wait by value
                // and not the local reply. Returning false makes httplib drop the connection with
                // none of the 64 bytes sent. A stall waits on the server's gate, so releaseHeld()
                // does not end it.
                res.set_content_provider(64, "text/html", [this, wait](size_t, size_t, httplib::DataSink&) {
                    if (wait) m_kServer.waitForRelease(omsa_test::kGiveUp);
                    return false;
                });
                break;
            }
        }
    };
    m_kServer.http().Post(R"(/.*)", handle);
    m_kServer.http().Get(R"(/.*)", handle);
}

}  // namespace omsa_test
