#pragma once
// The platform server and the publisher's server for developing a game against the SDK:
// the tests' PlatformMock and PublisherMock on loopback, each path served the reply a
// scenario chooses, every request written to a log line with its decoded fields
// (secrets as their lengths). Every path the SDK's screens ask has a reply filled with
// data of a player's (the user centre's account, welfare, gifts, servers, guides,
// comments, vouchers, records, messages, reservations, sub-accounts and top-ups, and
// the pages they open), so that each screen shows what a player would see. A scenario
// is a JSON object:
//   "login"   "verified" (the publisher's check passes) or "real-name" (it asks for the
//             identity form); "verified" when not given
//   "pay"     "confirmed" (the platform takes the coin payment) or "refused"; "confirmed"
//   "down"    the servers that fail: ["platform"], ["publisher"] or both; every request
//             to them is answered with status 500
//   "replies" {"platform": {PATH: REPLY}, "publisher": {PATH: REPLY}}: a JSON reply of
//             your own for a path (for the platform coded, or plain JSON where the SDK
//             reads that path plain, as the built-in reply of the path is)
// Paths the servers know no reply for are answered with 404.
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "servers/PlatformMock.h"
#include "servers/PublisherMock.h"

namespace omsa_test {

class SdkDevServers {
public:
    // table: the wire codec's scramble table of the bundle; log: takes each line (any
    // thread, one line at a time).
    SdkDevServers(std::string table, std::function<void(const std::string&)> log);

    // Chooses the replies; false with the reason when the scenario cannot be used.
    bool useScenario(const nlohmann::json& scenario, std::string& error);
    // On the loopback ports (free ones for 0), serving the replies of the scenario; false
    // when either port cannot be had.
    bool start(int platformPort, int publisherPort);

    std::string platformServer() const { return m_kPlatform.server(); }
    std::string publisherServer() const { return m_kPublisher.server(); }

    // The log line of a platform request and of a publisher's form: the method, the path
    // and the fields as a JSON object, secrets as {"length": N}; the publisher's base64
    // values decoded.
    static std::string describe(const PlatformMock::Request& request, bool known);
    static std::string describe(const PublisherMock::Request& request, bool known);

    // The platform paths whose replies the SDK reads as plain JSON; every other is coded.
    static bool plainPath(const std::string& path);

private:
    bool knows(const std::string& server, const std::string& path) const;
    // Serves the scenario's replies; the pages they name lie on the platform server.
    void serveScenario();

    PlatformMock m_kPlatform;
    PublisherMock m_kPublisher;
    std::function<void(const std::string&)> m_fnLog;
    // The scenario's choices, taken by useScenario.
    std::string m_sLogin = "verified";
    std::string m_sPay = "confirmed";
    std::set<std::string> m_kDown;
    nlohmann::json m_kReplies = nlohmann::json::object();
    mutable std::mutex m_kLock;
    nlohmann::json m_kPaths = nlohmann::json::object();  // server -> [paths]; guarded by m_kLock
};

}  // namespace omsa_test
