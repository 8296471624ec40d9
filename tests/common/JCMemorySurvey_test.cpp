#include "common/JCMemorySurvey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCMemorySurvey;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets a fresh survey and an empty report directory.
class MemorySurvey : public testing::Test {
protected:
    void SetUp() override {
        JCMemorySurvey::DelInstance();
        dir = std::filesystem::path(testing::TempDir()) /
              ("JCMemorySurvey_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        survey = JCMemorySurvey::GetInstance();
    }
    void TearDown() override {
        JCMemorySurvey::DelInstance();
        std::filesystem::remove_all(dir);
    }
    std::string statistics() const { return readText(dir / "memoryStatis.txt"); }

    std::filesystem::path dir;
    JCMemorySurvey* survey = nullptr;
    // Objects in rising address order.
    char objects[8] = {};
};

const char kNoExtras[] =
    "Reserve texture manager size= 0.00MB,Reserve atlas size= 0.00MB,Sound size= 0.00MB,Image no release yet=0\r\n";

TEST_F(MemorySurvey, ObjectsCreatedWhileOffAreNeverCounted) {
    std::vector<char> early(100);
    for (char& c : early) survey->newClass("image", 32, &c, 0);
    survey->setEnable(true);
    survey->printAll(dir.c_str(), 0, 0, 0, 0);
    EXPECT_EQ(statistics(), std::string("Dynamic Object memory around= 0.00MB\r\n") + kNoExtras);

    // Their release while recording is on is an error.
    omsa_test::LogCapture captured;
    survey->releaseClass("image", &early[0]);
    const std::string log = captured.text();
    const int low = static_cast<int>(reinterpret_cast<uintptr_t>(&early[0]));
    EXPECT_EQ(log, "JCMemorySurvey::releaseClass error className=image,p_nThis=" + std::to_string(low) + "\n");
}

TEST_F(MemorySurvey, StatisticsReportLinesAreExact) {
    survey->setEnable(true);
    for (int i = 0; i < 3; ++i) survey->newClass("image", 32, &objects[i], 0);
    survey->newClass("audio", 100, &objects[3], 0);
    omsa_test::LogCapture captured;
    survey->printAll(dir.c_str(), 64 << 20, 16 << 20, 3 << 19, 2);
    const std::string log = captured.text();

    const std::string lines[] = {
        "count=3\t,class=image\t,size=32,countSize=96\r\n",
        "count=1\t,class=audio\t,size=100,countSize=100\r\n",
        "Dynamic Object memory around= 0.00MB\r\n",
        "Reserve texture manager size=64.00MB,Reserve atlas size=16.00MB,Sound size= 1.50MB,Image no release yet=2\r\n",
    };
    EXPECT_EQ(statistics(), lines[0] + lines[1] + lines[2] + lines[3]);
    EXPECT_EQ(log, "printMemoryStatis size=2," + lines[0] + "printMemoryStatis size=2," + lines[1] + lines[2] + lines[3]);

    const auto* image = survey->getMemoryStatistics("image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->count, 3);
    EXPECT_EQ(survey->getMemoryStatistics("Image"), nullptr);
    survey->clearAllMemoryStatistics();
    EXPECT_EQ(survey->getMemoryStatistics("image"), nullptr);
}

TEST_F(MemorySurvey, LargeTotalsDoNotOverflow) {
    survey->setEnable(true);
    std::vector<char> requests(30000);
    for (char& c : requests) survey->newClass("XMLHttpRequest", 100000, &c, 0);
    omsa_test::LogCapture quiet;  // the report it logs
    survey->printMemoryStatis(dir.c_str(), 0, 0, 0, 0);
    EXPECT_EQ(statistics(),
              std::string("count=30000\t,class=XMLHttpRequest\t,size=100000,countSize=3000000000\r\n"
                          "Dynamic Object memory around=2861.02MB\r\n") +
                  kNoExtras);
}

TEST_F(MemorySurvey, AnAddressIsRegisteredOnce) {
    survey->setEnable(true);
    omsa_test::LogCapture captured;
    survey->newClass("image", 32, &objects[0], 0);
    survey->newClass("audio", 100, &objects[0], 0);
    EXPECT_EQ(captured.text(), "JCMemorySurvey::newClass error\n");
    survey->statisticsMemory();
    EXPECT_EQ(survey->getMemoryStatistics("audio"), nullptr);
    ASSERT_NE(survey->getMemoryStatistics("image"), nullptr);

    survey->releaseClass("image", &objects[0]);
    survey->statisticsMemory();
    EXPECT_EQ(survey->getMemoryStatistics("image"), nullptr);
}

TEST_F(MemorySurvey, SwitchingOffKeepsRecordsAndIgnoresCalls) {
    survey->setEnable(true);
    survey->newClass("image", 32, &objects[0], 0);
    survey->setEnable(false);
    omsa_test::LogCapture captured;
    survey->releaseClass("image", &objects[0]);  // ignored: the record stays
    survey->releaseClass("image", &objects[5]);  // ignored: nothing logged
    EXPECT_EQ(captured.text(), "");
    survey->statisticsMemory();
    ASSERT_NE(survey->getMemoryStatistics("image"), nullptr);
    EXPECT_EQ(survey->getMemoryStatistics("image")->count, 1);
}

TEST_F(MemorySurvey, PrintAllWhileOffWritesNothing) {
    omsa_test::LogCapture captured;
    survey->printAll(dir.c_str(), 0, 0, 0, 0);
    EXPECT_EQ(captured.text(),
              "JCMemorySurvey::printAll error enable=false.\n"
              "You can set it by method. 'brenn.config.enableMemorySurvey(true);'\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "memoryStatis.txt"));
}

TEST_F(MemorySurvey, ObjectListInAddressOrder) {
    survey->setEnable(true);
    survey->newClass("audio", 100, &objects[2], 0);
    survey->newClass("image", 32, &objects[1], 0);
    survey->printMemorySurveyInfo(dir.c_str());
    const auto address = [&](int i) { return std::to_string(reinterpret_cast<intptr_t>(&objects[i])); };
    EXPECT_EQ(readText(dir / "memorySurvey.txt"), "class=image,id=0,this=" + address(1) + ",size=32\r\n" +
                                                      "class=audio,id=0,this=" + address(2) + ",size=100\r\n");
}

TEST_F(MemorySurvey, SingletonLivesUntilDeleted) {
    survey->setEnable(true);
    EXPECT_EQ(JCMemorySurvey::GetInstance(), survey);
    JCMemorySurvey::DelInstance();
    JCMemorySurvey* fresh = JCMemorySurvey::GetInstance();
    EXPECT_FALSE(fresh->isEnabled());
}

}  // namespace OMSA_UNITY_ID
