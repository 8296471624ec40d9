// Libraries mapped on first use: a present one gives its functions, a missing one is
// said once and its stand-in functions give their fallback.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "oskit/LazyLibrary.h"

extern "C" int lazyLibraryTestMissing(int value);

namespace OMSA_UNITY_ID {

oskit::LazyLibrary& missingLibrary() {
    static oskit::LazyLibrary library("libomsa-no-such-library.so.9", "the test library");
    return library;
}

}  // namespace OMSA_UNITY_ID

// A stand-in whose library cannot be loaded: the fallback.
extern "C" int lazyLibraryTestMissing(int value) {
    OSKIT_LAZY_CALL(OMSA_UNITY_ID::missingLibrary(), lazyLibraryTestMissing, -value, value);
}

namespace OMSA_UNITY_ID {

TEST(LazyLibrary, PresentLibraryGivesItsFunctions) {
    oskit::LazyLibrary zlib("libz.so.1", "zlib");
    EXPECT_FALSE(zlib.loaded());
    const auto version = zlib.resolve<decltype(&::zlibVersion)>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(zlib.loaded());
    EXPECT_STREQ(version(), ZLIB_VERSION);
    EXPECT_EQ(zlib.resolve<void (*)()>("noSuchFunction"), nullptr);
}

TEST(LazyLibrary, MissingLibraryIsSaidOnceAndGivesTheFallback) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(lazyLibraryTestMissing(3), -3);
    EXPECT_EQ(lazyLibraryTestMissing(4), -4);
    EXPECT_EQ(missingLibrary().handle(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "the test library cannot be loaded: ";
    ASSERT_EQ(err.rfind(line, 0), 0u) << err;
    EXPECT_EQ(err.find(line, 1), std::string::npos) << err;
    EXPECT_FALSE(missingLibrary().loaded());
}

}  // namespace OMSA_UNITY_ID
