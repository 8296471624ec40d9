// sdk-servers: the platform server and the publisher's server on loopback, for a game
// that is developed against the SDK. The bundle's ZUGameSDK.json says where they listen
// ("platformServer", "publisherServer": http on 127.0.0.1) and which scramble table the
// platform's codec uses; a scenario file chooses the replies (SdkDevServers.h). Each
// request is a line on standard output. SIGINT or SIGTERM stops it.
#include <signal.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>

#include "oskit/Home.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "servers/dev/SdkDevServers.h"

namespace {

const char* const kUsage =
    "usage: sdk-servers [--bundle DIR] [--scenario FILE] [--any-port] [--ready FILE]\n"
    "  --bundle DIR     the bundle whose ZUGameSDK.json names the servers (default examples/sdk-game)\n"
    "  --scenario FILE  the replies to give (a JSON object: login, pay, down, replies)\n"
    "  --any-port       listen on free ports instead of the bundle's\n"
    "  --ready FILE     once listening, write {\"platformServer\", \"publisherServer\"} there\n";

// The port of an http URL on 127.0.0.1 or localhost; -1 for any other URL.
int loopbackPort(const std::string& url) {
    static const std::regex form(R"(http://(127\.0\.0\.1|localhost):(\d{1,5})/?)");
    std::smatch m;
    if (!std::regex_match(url, m, form)) return -1;
    const int port = std::stoi(m[2]);
    return port > 0 && port < 65536 ? port : -1;
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "sdk-servers: %s\n", reason.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundle = "examples/sdk-game", scenarioFile, ready;
    bool anyPort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--bundle" && hasValue) {
            bundle = argv[++i];
        } else if (arg == "--scenario" && hasValue) {
            scenarioFile = argv[++i];
        } else if (arg == "--ready" && hasValue) {
            ready = argv[++i];
        } else if (arg == "--any-port") {
            anyPort = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "sdk-servers: %s is not an option here\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    // The settings are read as the SDK reads them, built-in values and all.
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle, ec)) return fail("no bundle " + bundle);
    oskit::Bundle::main().setResourcePath(std::filesystem::absolute(bundle).string());
    SDKSettings& settings = SDKSettings::shared();
    const int platformPort = loopbackPort(settings.platformServer());
    const int publisherPort = loopbackPort(settings.publisherServer());
    if (!anyPort && (platformPort < 0 || publisherPort < 0)) {
        return fail(bundle + "/ZUGameSDK.json: \"platformServer\" and \"publisherServer\" must be http://127.0.0.1:PORT "
                             "for the development servers");
    }

    nlohmann::json scenario = nlohmann::json::object();
    if (!scenarioFile.empty()) {
        std::ifstream in(scenarioFile);
        if (!in) return fail("cannot read the scenario " + scenarioFile);
        scenario = nlohmann::json::parse(in, nullptr, false);
        if (scenario.is_discarded()) return fail("the scenario " + scenarioFile + " is no JSON");
    }

    // The signals are waited for below; blocked before any server thread starts, so
    // that every thread inherits the mask.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    std::mutex out;
    omsa_test::SdkDevServers servers(settings.scrambleTable(), [&out](const std::string& line) {
        std::lock_guard<std::mutex> lock(out);
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    });
    std::string error;
    if (!servers.useScenario(scenario, error)) return fail("the scenario " + scenarioFile + ": " + error);
    if (!servers.start(anyPort ? 0 : platformPort, anyPort ? 0 : publisherPort)) {
        return fail("cannot listen on 127.0.0.1 port " + std::to_string(platformPort) + " and " +
                    std::to_string(publisherPort) + " (another sdk-servers running?)");
    }
    {
        std::lock_guard<std::mutex> lock(out);
        std::printf("sdk-servers: platform %s, publisher %s, scenario %s\n", servers.platformServer().c_str(),
                    servers.publisherServer().c_str(), scenarioFile.empty() ? "(default)" : scenarioFile.c_str());
        std::fflush(stdout);
    }
    if (!ready.empty()) {
        const nlohmann::json where = {{"platformServer", servers.platformServer()},
                                      {"publisherServer", servers.publisherServer()}};
        const std::string partial = ready + ".part";
        std::ofstream(partial) << where.dump() << "\n";
        std::filesystem::rename(partial, ready, ec);
        if (ec) return fail("cannot write " + ready + ": " + ec.message());
    }
    int signal = 0;
    sigwait(&stops, &signal);
    std::printf("sdk-servers: %s: stopping\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    return 0;
}
