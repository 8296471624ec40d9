// The temporaries of whole-file writes: what a writer killed before its rename left is
// found by its name and removed at the next start of the home; the saves themselves, the
// temporaries of the process that looks and files that only look alike stay.
#include "oskit/TemporaryFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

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

    const oskit::RemovedTemporaries removed = oskit::removeTemporaries(home.path());
    EXPECT_EQ(removed.files, 1u);
    std::set<std::string> expected(std::begin(lookAlikes), std::end(lookAlikes));
    expected.insert("Library/Caches/save.json");
    expected.insert(fs::path(mine).filename().string());
    EXPECT_EQ(namesUnder(home.path()), expected);
    EXPECT_EQ(omsa_test::readFile(save), "the old save");
}

}  // namespace OMSA_UNITY_ID
