// A keychain update is one write: a process killed at any moment of a save leaves the
// item with its old value or its new one, and the other items as they were.
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "oskit/Home.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

// A writer saves the item over and over; each round kills it right after a step of its
// file work (a file made, written, renamed) that a seeded draw picks, so that over the
// rounds the kill lands after every step of a save.
TEST(TCKeyChainUpdate, AKillAtAnyMomentOfASaveLosesNothing) {
    omsa_test::TempDir home;
    oskit::setHomeDirectory(home.path());
    const std::string item = "zad.ivazizovo.rir.evuv";
    TCKeyChain::save("TC_pwd", "kept");
    TCKeyChain::save(item, "v0");
    const std::string folder = home / "Keychain";
    std::mt19937 draw(20240511);
    for (int round = 0; round < 50; ++round) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (long n = 1;; ++n) {
                std::string value = "v";
                value += std::to_string(n);
                TCKeyChain::save(item, value);
            }
        }
        const size_t steps = 1 + draw() % 12;
        size_t seen = 0;
        alignas(inotify_event) char events[4096];
        while (seen < steps) {
            const ssize_t got = ::read(watch, events, sizeof events);
            ASSERT_GT(got, 0);
            for (ssize_t at = 0; at < got && seen < steps; ++seen) {
                at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len);
            }
        }
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        ::close(watch);
        const nlohmann::json value = TCKeyChain::load(item);
        ASSERT_TRUE(value.is_string()) << "round " << round << ", killed after step " << steps << ": the item is lost";
        EXPECT_EQ(value.get<std::string>().rfind('v', 0), 0u) << value;
        ASSERT_EQ(TCKeyChain::load("TC_pwd"), "kept") << "round " << round;
    }
    oskit::setHomeDirectory("");
}

}  // namespace OMSA_UNITY_ID
