#pragma once
// One signed POST to the publisher's server: the body text as it is, 15 s to answer, no
// cache, never retried. While it runs a progress indicator spins on the application's
// window (not for "/member/gameDate"). Before it starts it asks the reachability check
// the application installed: when the network is not reachable the toast "无网络连接"
// shows on the application's window and the request goes all the same. It ends in one
// callback on the main thread: the reply's bytes (status 200 to 299) or the error's
// description ("The request timed out." after the time ran out, with the toast
// "请求超时，请检查网络"). The request keeps itself alive until then. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "oskit/ActivityIndicator.h"

class MQRequest : public std::enable_shared_from_this<MQRequest> {
public:
    using CompleteBlock = std::function<void(const std::string& data)>;
    using ErrorBlock = std::function<void(const std::string& description)>;

    static constexpr long kTimeoutSeconds = 15;
    static constexpr const char* kTimedOut = "The request timed out.";

    // Starts the POST; timeoutSeconds is the time the server has to answer.
    static std::shared_ptr<MQRequest> request(const std::string& url, const std::string& body,
                                              CompleteBlock completeBlock, ErrorBlock errorBlock,
                                              long timeoutSeconds = kTimeoutSeconds);

    // Whether the network is reachable, as the application's probe last found it; null
    // (the default) counts as reachable. Main thread.
    static void setReachabilityCheck(std::function<bool()> check);

private:
    MQRequest(CompleteBlock completeBlock, ErrorBlock errorBlock)
        : m_fnComplete(std::move(completeBlock)), m_fnError(std::move(errorBlock)) {}
    void start(const std::string& url, const std::string& body, long timeoutSeconds);
    void showProgress();
    void hideProgress();

    std::string m_kData;
    CompleteBlock m_fnComplete;
    ErrorBlock m_fnError;
    std::shared_ptr<oskit::ActivityIndicator> m_pProgress;
};
