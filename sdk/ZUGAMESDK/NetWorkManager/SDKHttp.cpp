// HTTP transfers of the SDK; see SDKHttp.h.
#include "sdk/ZUGAMESDK/NetWorkManager/SDKHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

#include "oskit/RunLoop.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string SDKHttp::failureOf(const Response& response) {
    if (!response.reached) return response.error;
    if (response.status < 200 || response.status > 299) {
        return "Request failed: HTTP status " + std::to_string(response.status);
    }
    return {};
}

SDKHttp& SDKHttp::shared() {
    static SDKHttp http;
    return http;
}

// The transfers read the settings, and the destructor below joins them at the process's
// end. The settings are made first, so that they are destroyed after the client, never
// under a transfer still running.
SDKHttp::SDKHttp() { SDKSettings::shared(); }

SDKHttp::~SDKHttp() {
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        workers.swap(m_vWorkers);
    }
    for (Worker& w : workers) w.thread.join();
}

bool SDKHttp::waitForIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_kLock);
    return m_kIdle.wait_for(lock, timeout, [this] { return m_nRunning == 0; });
}

namespace {

// One round of whenIdle: waits for the transfers, then looks again behind what is due.
void idleRound(SDKHttp& http, std::function<void(bool)> done, std::chrono::steady_clock::time_point deadline) {
    const std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!main || !http.waitForIdle(std::max(left, std::chrono::milliseconds(0)))) {
        done(false);
        return;
    }
    // The completions are on the loop now: behind them (and all else due), see whether
    // they started more or left more to do.
    main->post([&http, done = std::move(done), deadline]() mutable {
        const std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
        if (loop && (!http.waitForIdle(std::chrono::milliseconds(0)) || loop->dueCount() > 0)) {
            idleRound(http, std::move(done), deadline);
            return;
        }
        done(loop != nullptr);
    });
}

}  // namespace

void SDKHttp::whenIdle(std::function<void(bool settled)> done, std::chrono::milliseconds bound) {
    idleRound(*this, std::move(done), std::chrono::steady_clock::now() + bound);
}

SDKHttp::Response SDKHttp::run(const Request& request) {
    Response response;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        response.error = "the HTTP client cannot start";
        return response;
    }
    SDKSettings& settings = SDKSettings::shared();
    const bool verify = settings.platformVerifyTLS();
    const std::string caFile = settings.platformCAFile();
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.hasBody ? request.body.data() : "");
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        response.reached = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        if (type != nullptr) response.contentType = type;
    } else {
        response.error = errorText[0] != 0 ? errorText : curl_easy_strerror(code);
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

void SDKHttp::send(Request request, Completion done) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto finished = std::make_shared<bool>(false);
    std::lock_guard<std::mutex> lock(m_kLock);
    // Threads that have ended are joined here, so the list stays as long as the work.
    for (auto it = m_vWorkers.begin(); it != m_vWorkers.end();) {
        if (*it->finished) {
            it->thread.join();
            it = m_vWorkers.erase(it);
        } else {
            ++it;
        }
    }
    std::thread thread([this, request = std::move(request), done = std::move(done), finished]() mutable {
        Response response = run(request);
        if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
            main->post([done = std::move(done), response = std::move(response)] { done(response); });
        }
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            *finished = true;
            --m_nRunning;
        }
        m_kIdle.notify_all();
    });
    ++m_nRunning;
    m_vWorkers.push_back({std::move(thread), finished});
}
