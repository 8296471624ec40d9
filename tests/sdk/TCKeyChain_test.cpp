// A keychain update is one write: a process killed at any moment of a save leaves the
// item with its old value or its new one, and the other items as they were.
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "oskit/Home.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

// A writer saving the item over and over, killed during one of its saves: the round
// waits for a number of saves the seeded draw chooses, then kills it, so the kill lands
// wherever that save has got to.
TEST(TCKeyChainUpdate, AKillAtAnyMomentOfASaveLosesNothing) {
    omsa_test::TempDir home;
    oskit::setHomeDirectory(home.path());
    const std::string item = "zad.ivazizovo.rir.evuv";
    TCKeyChain::save("TC_pwd", "kept");
    TCKeyChain::save(item, "v0");
    std::mt19937 draw(20240511);
    for (int round = 0; round < 50; ++round) {
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(saved[0]);
            for (long n = 1;; ++n) {
                TCKeyChain::save(item, "v" + std::to_string(n));
                if (::write(saved[1], "s", 1) != 1) ::_exit(1);
            }
        }
        ::close(saved[1]);
        const int saves = 1 + static_cast<int>(draw() % 6);
        char c = 0;
        for (int i = 0; i < saves; ++i) ASSERT_EQ(::read(saved[0], &c, 1), 1);
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        ::close(saved[0]);
        const nlohmann::json value = TCKeyChain::load(item);
        ASSERT_TRUE(value.is_string()) << "round " << round << ": the item is lost";
        EXPECT_EQ(value.get<std::string>().rfind('v', 0), 0u) << value;
        ASSERT_EQ(TCKeyChain::load("TC_pwd"), "kept") << "round " << round;
    }
    oskit::setHomeDirectory("");
}

}  // namespace OMSA_UNITY_ID
