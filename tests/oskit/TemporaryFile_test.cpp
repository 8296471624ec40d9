// The temporaries of whole-file writes: what a writer killed before its rename left is
// found by its name and removed at the next start of the home, in the folders it is told;
// the saves themselves, the temporaries of the process that looks and of live ones, files
// that only look alike and what lies below the folders stay.
#include "oskit/TemporaryFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "support/LiveProcess.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

namespace fs = std::filesystem;

std::set<std::string> namesUnder(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dir).string());
    }
    return names;
}

TEST(Temporaries, WhatAKilledWriterLeftIsRemovedAndNothingElse) {
    // Forked, not run again from the start: the writer works in this test's home.
    GTEST_FLAG_SET(death_test_style, "fast");
    omsa_test::TempDir home;
    const std::string save = home / "Library/Caches/save.json";
    fs::create_directories(home / "Library/Caches");
    ASSERT_TRUE(oskit::writeWholeFile(save, "the old save", 0600));
    EXPECT_EXIT(
        {
            std::string temporary;
            if (oskit::openTemporaryFor(save, 0600, temporary) >= 0) std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    // This process's own write, still on its way.
    std::string mine;
    const int fd = oskit::openTemporaryFor(home / "Keychain.json", 0600, mine);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string lookAlikes[] = {"Library/Caches/notes.partial", "Library/Caches/.save.json.partial",
                                      "Library/Caches/.save.json.12.x.partial",
                                      "Library/Caches/save.json.12.3.partial"};
    for (const std::string& name : lookAlikes) omsa_test::writeFile(home / name, "kept");
    ASSERT_EQ(namesUnder(home.path()).size(), 7u);

    const oskit::RemovedTemporaries removed = oskit::removeTemporaries({home.path(), home / "Library/Caches"});
    EXPECT_EQ(removed.files, 1u);
    std::set<std::string> expected(std::begin(lookAlikes), std::end(lookAlikes));
    expected.insert("Library/Caches/save.json");
    expected.insert(fs::path(mine).filename().string());
    EXPECT_EQ(namesUnder(home.path()), expected);
    EXPECT_EQ(omsa_test::readFile(save), "the old save");
}

// Whose a temporary is, by the id in its name.
enum class Writer { Ended, Live, ThisProcess, NoProcess };

struct SweepCase {
    const char* name;
    const char* path;  // under the test's folder; the sweep is told of "stores"; ID is the writer's id
    Writer writer;
    bool removed;
};

class TemporarySweep : public testing::TestWithParam<SweepCase> {};

TEST_P(TemporarySweep, RemovesOnlyWhatEndedWritersLeftInTheFolders) {
    const SweepCase& c = GetParam();
    omsa_test::TempDir dir;
    std::optional<omsa_test::LiveProcess> live;
    std::string id;
    switch (c.writer) {
        // Above every process id the system gives (2^22 at most): no process has it.
        case Writer::Ended: id = "4194304"; break;
        case Writer::Live:
            live.emplace();
            ASSERT_GT(live->pid(), 0);
            id = std::to_string(live->pid());
            break;
        case Writer::ThisProcess: id = std::to_string(::getpid()); break;
        // 2^32 + 2^22: no process id, however a cut to 32 bits would read it.
        case Writer::NoProcess: id = "4299161600"; break;
    }
    std::string path = c.path;
    if (const size_t at = path.find("ID"); at != std::string::npos) path.replace(at, 2, id);
    omsa_test::writeFile(dir / path, "left");
    fs::create_directories(dir / "stores");

    const oskit::RemovedTemporaries removed = oskit::removeTemporaries({dir / "stores"});
    EXPECT_EQ(fs::exists(dir / path), !c.removed) << path;
    EXPECT_EQ(removed.files, c.removed ? 1u : 0u);
    EXPECT_EQ(removed.bytes, c.removed ? 4u : 0u);
}

const SweepCase kSweepCases[] = {
    {"AnEndedWritersIsRemoved", "stores/.keychain.json.ID.0.partial", Writer::Ended, true},
    {"ALiveWritersStays", "stores/.keychain.json.ID.0.partial", Writer::Live, false},
    {"ThisProcesssStays", "stores/.keychain.json.ID.0.partial", Writer::ThisProcess, false},
    {"OneBelowTheFolderStays", "stores/game/.level.bin.ID.17.partial", Writer::Ended, false},
    {"OneBesideTheFolderStays", "game/.level.bin.ID.17.partial", Writer::Ended, false},
    {"AnIdNoProcessCanHaveStays", "stores/.keychain.json.ID.0.partial", Writer::NoProcess, false},
    {"NumbersTooLongForAnIdStay", "stores/.save.json.9999999999999999999.1.partial", Writer::Ended, false},
};

INSTANTIATE_TEST_SUITE_P(Temporaries, TemporarySweep, testing::ValuesIn(kSweepCases),
                         [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

}  // namespace OMSA_UNITY_ID
