// The settings store: the game's identity and channel from the bundle, the login state
// in the user defaults across a restart and a reinstall, and the device identifier in
// the keychain.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "SdkFixture.h"
#include "oskit/Keychain.h"
#include "oskit/UserDefaults.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

class ShareValeTest : public omsa_test::SdkFixture {
protected:
    // A new launch: the store starts empty and reads what the files hold.
    ShareVale& relaunch() {
        ShareVale::distroyInstance();
        return ShareVale::sharedInstance();
    }
    // The application is removed and installed again: its library goes, the keychain stays.
    void reinstall() { std::filesystem::remove_all(home() + "/Library"); }
    nlohmann::json defaultsFile() {
        std::ifstream in(oskit::UserDefaults::path());
        return nlohmann::json::parse(in, nullptr, false);
    }
};

TEST_F(ShareValeTest, GameIdentityComesFromTCPlist) {
    writeTCPlist({{"TEVCMS_APPID", "11"}, {"TEVCMS_GAMEID", "22"}, {"TEVCMS_APPKEY", "k"}});
    ShareVale& store = relaunch();
    EXPECT_EQ(store.appID(), "11");
    EXPECT_EQ(store.gameID(), "22");
    EXPECT_EQ(store.appKey(), "k");
    EXPECT_EQ(store.phoneType(), "3");
    EXPECT_EQ(store.version(), "12.0");
    // Kept for the run: a changed file is seen after a restart only.
    writeTCPlist({{"TEVCMS_APPID", "99"}});
    EXPECT_EQ(store.appID(), "11");
    EXPECT_EQ(relaunch().appID(), "99");
    EXPECT_FALSE(ShareVale::sharedInstance().gameID().has_value());
}

TEST_F(ShareValeTest, ChannelRulesInOrder) {
    struct Case {
        const char* name;
        const char* folderFile;  // a file in TCAppInfo/Channel, or null
        const char* info;        // Info.json's "channel", or null
        const char* agent;       // TC.plist's TEVCMS_AGENT, or null
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"folder first", "abc", "fromInfo", "agent", "abc"},
        {"then Info.json", nullptr, "fromInfo", "agent", "fromInfo"},
        {"empty Info.json value", nullptr, "", " ch 01\n", "ch01"},
        {"then the agent without spaces and newlines", nullptr, nullptr, " ch 01\n", "ch01"},
        {"none", nullptr, nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(bundle() + "/TCAppInfo");
        std::filesystem::remove(bundle() + "/Info.json");
        std::filesystem::remove(bundle() + "/TC.plist");
        if (c.folderFile) writeBundleFile(std::string("TCAppInfo/Channel/") + c.folderFile, "");
        if (c.info) writeBundleFile("Info.json", nlohmann::json({{"channel", c.info}}).dump());
        if (c.agent) writeTCPlist({{"TEVCMS_AGENT", c.agent}});
        EXPECT_EQ(relaunch().chanelid(), c.expected);
    }
}

TEST_F(ShareValeTest, LoginStateStartsEmptyAndReachesTheFileAtOnce) {
    ShareVale& store = relaunch();
    EXPECT_EQ(store.loginStyle(), 0u);
    EXPECT_FALSE(store.isNotAutoLogin());
    EXPECT_FALSE(store.userName().has_value());

    store.setLoginStyle(1);
    EXPECT_EQ(defaultsFile()["TC_LoginStyle"], 1);
    store.setUserName("player");
    EXPECT_EQ(defaultsFile()["TC_username"], "player");
    store.setIsNotAutoLogin(true);
    EXPECT_EQ(defaultsFile()["TC_isNotAutoLogin"], true);
    store.setSuGiftCount(3);
    EXPECT_EQ(defaultsFile()["TC_suGiftCount"], 3);
    store.setUserName(std::nullopt);
    EXPECT_FALSE(defaultsFile().contains("TC_username"));
    // Every getter reads the file afresh.
    oskit::UserDefaults::standard().setObject("TC_sid", "s-1");
    EXPECT_EQ(store.sid(), "s-1");
}

TEST_F(ShareValeTest, StateSurvivesARestartAndGoesWithAReinstall) {
    ShareVale& first = relaunch();
    first.setLoginStyle(2);
    first.setPassWord("secret1");
    first.setIosWapBoxUrl("https://box.test/");
    first.setIsHideSuspend(true);
    const std::string identifier = *first.idfaStr();

    ShareVale& second = relaunch();
    EXPECT_EQ(second.loginStyle(), 2u);
    EXPECT_EQ(second.passWord(), "secret1");
    EXPECT_FALSE(second.iosWapBoxUrl().has_value());  // memory only
    EXPECT_FALSE(second.isHideSuspend());
    EXPECT_EQ(second.idfaStr(), identifier);

    reinstall();
    ShareVale& third = relaunch();
    EXPECT_EQ(third.loginStyle(), 0u);
    EXPECT_EQ(third.passWord(), "secret1");  // the keychain stays
    EXPECT_EQ(third.idfaStr(), identifier);
}

TEST_F(ShareValeTest, SecretsLiveInTheKeychainOnly) {
    ShareVale& store = relaunch();
    // An older build kept them in the defaults: the first read moves them over.
    oskit::UserDefaults::standard().setObject("TC_pwd", "old-pw");
    oskit::UserDefaults::standard().setObject("TC_accounts", nlohmann::json::array({{"a", "1"}}));
    EXPECT_EQ(store.passWord(), "old-pw");
    EXPECT_EQ(store.accounts(), nlohmann::json::array({{"a", "1"}}));
    store.setLoginToken("tok");
    EXPECT_EQ(store.loginToken(), "tok");
    for (const char* key : {"TC_pwd", "TC_accounts", "TC_loginToken"}) {
        EXPECT_FALSE(defaultsFile().contains(key)) << key;
        nlohmann::json value;
        EXPECT_TRUE(oskit::Keychain::shared().load(key, value)) << key;
    }
    struct stat st {};
    ASSERT_EQ(stat(oskit::Keychain::path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    store.setPassWord(std::nullopt);
    EXPECT_FALSE(store.passWord().has_value());
}

TEST_F(ShareValeTest, IdentifierIsTheAdvertisingOneOnlyWithTracking) {
    const std::string keychainId = *relaunch().idfaStr();
    EXPECT_TRUE(oskit::AdvertisingIdentifier::isUUID(keychainId));
    EXPECT_NE(keychainId, oskit::AdvertisingIdentifier::kZero);
    EXPECT_EQ(URLEncode::createUUID(), keychainId);

    oskit::AdvertisingIdentifier::shared().enableTracking("6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
    EXPECT_EQ(relaunch().idfaStr(), "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
    oskit::AdvertisingIdentifier::shared().disableTracking();
    EXPECT_EQ(oskit::AdvertisingIdentifier::shared().advertisingIdentifier(), oskit::AdvertisingIdentifier::kZero);
    EXPECT_EQ(relaunch().idfaStr(), keychainId);

    // An empty stored identifier is replaced by a new one.
    oskit::Keychain::shared().save("zad.ivazizovo.rir.evuv", "");
    const std::string fresh = *relaunch().idfaStr();
    EXPECT_NE(fresh, keychainId);
    EXPECT_TRUE(oskit::AdvertisingIdentifier::isUUID(fresh));
}

TEST_F(ShareValeTest, KeychainIsPrivate) {
    relaunch().idfaStr();
    struct stat file {};
    struct stat folder {};
    ASSERT_EQ(stat(oskit::Keychain::path().c_str(), &file), 0);
    ASSERT_EQ(stat((home() + "/Keychain").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(ShareValeTest, SetByName) {
    ShareVale& store = relaunch();
    EXPECT_TRUE(store.setByName("userName", "p1"));
    EXPECT_EQ(store.userName(), "p1");
    EXPECT_TRUE(store.setByName("loginStyle", "1"));
    EXPECT_EQ(store.loginStyle(), 1u);
    EXPECT_TRUE(store.setByName("xiaohao_id", "42"));
    EXPECT_EQ(store.xiaohao_id(), 42);
    EXPECT_TRUE(store.setByName("isNotAutoLogin", "YES"));
    EXPECT_TRUE(store.isNotAutoLogin());
    EXPECT_FALSE(store.setByName("loginStyle", "many"));
    EXPECT_FALSE(store.setByName("noSuchThing", "1"));
}



// The bundle's files, written by whoever built the bundle: one that cannot be used is
// named in a line and its values are not read, whatever it holds, and the program goes on.
TEST_F(ShareValeTest, BundleFilesThatCannotBeUsedAreNamedAndSkipped) {
    std::string plist = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < 35000; ++i) plist += "<array>";
    writeBundleFile("TC.plist", plist);
    omsa_test::LogCapture log;
    EXPECT_FALSE(relaunch().appID().has_value());
    EXPECT_TRUE(log.contains("TC.plist cannot be used (elements nested deeper than 256 levels)"));
    // Its texts go on into requests and stores: bytes that are no UTF-8 refuse the file.
    writeTCPlist({{"TEVCMS_APPID", "11"}, {"TEV\xbd\xb2", "x"}});
    EXPECT_FALSE(relaunch().appID().has_value());
    EXPECT_TRUE(log.contains("TC.plist cannot be used (a text that is not UTF-8)"));

    // Info.json: cut short, too deep, a folder.
    const std::string infos[] = {"{\"channel\": \"c", std::string(100000, '[') + std::string(100000, ']')};
    for (const std::string& text : infos) {
        writeBundleFile("Info.json", text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(relaunch().chanelid().has_value());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Info.json: " + bundle() + "/Info.json cannot be used ("), std::string::npos) << said;
    }
    std::filesystem::remove(bundle() + "/Info.json");
    std::filesystem::create_directories(bundle() + "/Info.json");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(relaunch().chanelid().has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be used (Is a directory)"), std::string::npos);

    // ZUGameSDK.json: the built-in settings, with a line naming the file.
    for (const std::string& text : {std::string("{\"platformServer\": "), std::string(100000, '{')}) {
        writeBundleFile("ZUGameSDK.json", text);
        SDKSettings::shared().reload();
        omsa_test::LogCapture settingsLog;
        EXPECT_EQ(SDKSettings::shared().platformServer(), "https://platform.zugame.invalid");
        EXPECT_TRUE(settingsLog.contains("ZUGameSDK.json: " + bundle() + "/ZUGameSDK.json cannot be used ("));
    }
}

}  // namespace OMSA_UNITY_ID
