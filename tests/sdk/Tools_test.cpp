// The text utilities, reply values and models, and the request setters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SdkFixture.h"
#include "oskit/Device.h"
#include "oskit/Home.h"
#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/Model/GetNotice.h"
#include "sdk/ZUGAMESDK/Model/LoginResult.h"
#include "sdk/ZUGAMESDK/Model/PayWay.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/Tool/DeveicePlatform.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ResourceBundles.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

// Compares text helpers, JSON readers, reply models and request setters with literal results,
// mostly from tables whose rows are edge inputs. Those checks need no setup and can run in any
// order. The picture and bundle tests are different: they point the main bundle at another
// directory, and the picture tests change the screen's scale too. Both settings are process-wide,
// so these tests save the old values first and put them back at the end for whatever runs next.
TEST(URLEncode, OrderNumberEndsInTheRandomPartWithoutPadding) {
    struct Case {
        uint32_t random;
        const char* expected;
    };
    // The number is the time in milliseconds followed by (random + 1000) mod 10000. With 5 that
    // part is 1005, giving 17 digits; with 9000 it is a single 0, giving 14. The length therefore
    // varies, and code that reads the number must not assume a fixed width.
    const Case cases[] = {
        {9000, "17000000000000"},  // 9000 + 1000 mod 10000 is 0
        {5, "17000000000001005"},
        {0xffffffffu, "1700000000000999"},  // + 1000 wraps at 2^32
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLEncode::getOrderNumber(1700000000000.0, c.random), c.expected) << c.random;
    }
    // The live one starts with the milliseconds since 1970: 13 digits today.
    const std::string live = URLEncode::getOrderNumber();
    // 13 digits of time plus at least one digit of the random part.
    EXPECT_GE(live.size(), 14u);
    EXPECT_TRUE(URLEncode::isNumber(live));
}

TEST(URLEncode, Checks) {
    struct Case {
        bool (*check)(const std::string&);
        // A function pointer prints nothing useful in a failure message, so the row carries the
        // name as well.
        const char* name;
        std::string text;
        bool expected;
    };
    // isNumber looks only at the characters: digits and dots in any arrangement pass, so "1.2.3"
    // does, while a sign or an empty text does not. isWeakPswd answers true for texts mixing
    // letters and digits, not for letters alone; its upper limit is 20 characters, so "a1" plus 18
    // passes and "a1" plus 19 fails.
    const Case cases[] = {
        {URLEncode::isNumber, "isNumber", "12.5", true},
        {URLEncode::isNumber, "isNumber", "1.2.3", true},
        {URLEncode::isNumber, "isNumber", "", false},
        {URLEncode::isNumber, "isNumber", "-1", false},
        {URLEncode::isURL, "isURL", "https://example.test/update?v=2", true},
        {URLEncode::isURL, "isURL", "itms-services://x", false},  // "-" is no letter
        {URLEncode::isURL, "isURL", "a_b://x", true},             // "A-z" takes in "_"
        {URLEncode::isURL, "isURL", "http://a b", false},
        {URLEncode::isURL, "isURL", "www.example.test", false},
        {URLEncode::isURL, "isURL", "", false},
        {URLEncode::isWeakPswd, "isWeakPswd", "abc123", true},
        {URLEncode::isWeakPswd, "isWeakPswd", "abcdef", false},
        {URLEncode::isWeakPswd, "isWeakPswd", "12345", false},
        {URLEncode::isWeakPswd, "isWeakPswd", "a1" + std::string(18, 'x'), true},
        {URLEncode::isWeakPswd, "isWeakPswd", "a1" + std::string(19, 'x'), false},
        {URLEncode::isWeakPswd, "isWeakPswd", "密码密码a1", true},  // characters, not bytes
        {URLEncode::isTelephone, "isTelephone", "13812345678", true},
        {URLEncode::isTelephone, "isTelephone", "1381234567", false},
        {URLEncode::isEmail, "isEmail", "Player.One@Example.test", true},
        {URLEncode::isEmail, "isEmail", "player@", false},
        {URLEncode::isEmptyOrWhitespace, "isEmptyOrWhitespace", "  ", true},
        {URLEncode::isEmptyOrWhitespace, "isEmptyOrWhitespace", " a ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.expected) << c.name << "(\"" << c.text << "\")";
}

TEST(URLEncode, MoneyIsExactAndRoundsUpAtTwoPlaces) {
    struct Case {
        const char* a;
        const char* b;
        const char* way;
        const char* expected;
    };
    // Amounts stay decimal texts throughout: a double holds about 15 to 17 significant digits and
    // would spoil the 20-digit row. Results drop trailing zeros, so 6.5 * 0.900000 is "5.85" and
    // 100 * 0.333 is "33.3". A text that is no number gives "NaN", whereas an operator other than
    // "-" and "*" gives "(null)" even for good numbers.
    const Case cases[] = {
        {"10", "3.333", "-", "6.67"},
        {"6.5", "0.900000", "*", "5.85"},
        {"0.1", "0.2", "-", "-0.1"},
        {"6", "0.5", "-", "5.5"},
        {"10", "10", "-", "0"},
        {"0.01", "0.5", "*", "0.01"},   // 0.005 rounds up
        {"1", "1.001", "-", "0"},       // -0.001 rounds up to 0
        {"100", "0.333", "*", "33.3"},
        {"12345678901234567890", "1", "-", "12345678901234567889"},
        {"abc", "1", "-", "NaN"},
        {"10", "2", "/", "(null)"},
        {"10", "2", "+", "(null)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLEncode::calculateMoney(c.a, c.b, c.way), c.expected) << c.a << " " << c.way << " " << c.b;
    }
}

TEST(URLEncode, HeightOfAnEmptyTextIsThatOfOneCharacter) {
    const double one = URLEncode::getHeightWithText("无", 100, 13);
    EXPECT_GT(one, 0);
    // Exact equality of doubles is meant here: the empty text must give the very same height, so a
    // label without text still takes up a line instead of collapsing to 0.
    EXPECT_EQ(URLEncode::getHeightWithText("", 100, 13), one);
    EXPECT_EQ(URLEncode::getHeightWithText("", 100, 0), one);  // size 0 measures at 13
    EXPECT_GT(URLEncode::getHeightWithText(std::string(200, 'w'), 100, 13), one);  // wraps
}

TEST(URLEncode, DigestsAndEscapes) {
    EXPECT_EQ(URLEncode::md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(URLEncode::md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The signature is the MD5 of the three values joined in this order with these field names;
    // changing the order or a name changes the digest.
    EXPECT_TRUE(URLEncode::isSignWithUserName(URLEncode::md5String("username=u&appkey=k&logintime=1"), "u", "k", "1"));
    // Stricter than RFC 3986, which leaves "~" unescaped, and a space becomes %20, not "+". A
    // general-purpose URL encoder would not give the same text.
    EXPECT_EQ(URLEncode::URLEncodedString("a b&c=d/~"), "a%20b%26c%3Dd%2F%7E");
    // Escapes are made from GB 18030 bytes, two for this character. UTF-8 would give three,
    // %E4%B8%AD.
    EXPECT_EQ(URLEncode::URLEncodedString("中"), "%D6%D0");  // GB 18030
    EXPECT_EQ(URLEncode::trimmedWhitespaceAndNewlineString("\n a b \t\n"), "a b");
    // The outermost characters are newlines, which this variant does not strip, so the spaces
    // behind them stay as well.
    EXPECT_EQ(URLEncode::trimmedWhitespaceString("\n a \n"), "\n a \n");
}

TEST(URLEncode, APriceHasItsFirstCharacterInItsOwnFont) {
    const std::vector<oskit::TextRun> runs = URLEncode::getPriceAttribute("￥12", {14, false});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].location, 0u);
    // Lengths count UTF-16 units, not bytes: the full-width yen sign takes three bytes in UTF-8
    // but one unit here.
    EXPECT_EQ(runs[0].length, 1u);
    EXPECT_EQ(runs[0].font, (oskit::SystemFont{14, false}));
    EXPECT_FALSE(runs[0].color);
    // A character beyond the basic plane is two UTF-16 units; an empty text has no run.
    EXPECT_EQ(URLEncode::getPriceAttribute("\xF0\x9F\x92\xB0" "5", {14, false})[0].length, 2u);
    EXPECT_TRUE(URLEncode::getPriceAttribute("", {14, false}).empty());
}

// The SDK's pictures come from the application's own VURIZ.bundle when it ships one (the
// gamesdk test bundle does), else from the copy beside the library (examples/hello has
// none), in the screen's scale either way.
TEST(UIImageTCColor, TheSdksPicturesComeFromItsBundleInTheScreensScale) {
    const std::string resources = oskit::Bundle::main().resourcePath();
    const double scale = oskit::Screen::main().scale();
    const std::string installed = ResourceBundles::libraryDirectory() + "/VURIZ.bundle";
    ASSERT_FALSE(ResourceBundles::libraryDirectory().empty());
    // When the game ships the bundle, the path is relative to its resources; for the copy beside
    // the library it starts with the library's directory.
    const struct {
        std::string bundle;
        std::string imagePath;
    } cases[] = {
        {std::string(OMSA_SOURCE_DIR) + "/tests/bundles/gamesdk", "VURIZ.bundle/TC_nav_back.png"},
        {std::string(OMSA_SOURCE_DIR) + "/examples/hello", installed + "/TC_nav_back.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        oskit::Bundle::main().setResourcePath(c.bundle);
        for (const double screen : {2.0, 3.0}) {
            oskit::Screen::main().setScale(screen);
            EXPECT_EQ(URLEncode::getImagePath("TC_nav_back.png"), c.imagePath);
            for (const char* name : {"TC_nav_back", "TC_nav_back.png"}) {
                const auto back = UIImageTCColor::sdkImageNamed(name);
                // Pixels follow the screen while the size in points stays the same: 48 pixels at
                // scale 2 and 72 at scale 3, both 24 points wide.
                EXPECT_EQ(back->pixelWidth(), 24 * screen);
                EXPECT_EQ(back->size(), (oskit::Size{24, 24}));
                // The name carries the extension whether or not the caller gave it.
                EXPECT_EQ(back->name(), "TC_nav_back.png");
            }
        }
    }
    oskit::Screen::main().setScale(scale);
    oskit::Bundle::main().setResourcePath(resources);
}

TEST(Tools, ThePublishersPicturesComeFromItsBundleInTheScreensScale) {
    const std::string resources = oskit::Bundle::main().resourcePath();
    const double scale = oskit::Screen::main().scale();
    oskit::Bundle::main().setResourcePath(std::string(OMSA_SOURCE_DIR) + "/examples/hello");
    struct Case {
        const char* name;
        oskit::Size size;
    };
    // Every picture the identity form and the menu ball name.
    const Case cases[] = {{"bg_help@2x", {100, 100}},
                          {"sdk_login_btn_delete", {20, 20}},
                          {"sdk_bootpage_logo", {123, 25}},
                          {"shuxian", {1, 25}},
                          {"user_icon", {30, 30}},
                          {"group", {30, 30}},
                          {"sdk_floatpoint_logo", {60, 60}},
                          {"sdk_floatpoint_icon_user", {40, 40}},
                          {"sdk_floatpoint_icon_gift", {40, 40}},
                          {"sdk_floatpoint_icon_service", {40, 40}},
                          {"sdk_floatpoint_icon_forum", {40, 40}}};
    for (const double screen : {2.0, 3.0}) {
        oskit::Screen::main().setScale(screen);
        for (const Case& c : cases) {
            const auto image = Tools::imagesNamedFromCustomBundle(c.name, "ZUGAMESDK");
            ASSERT_TRUE(image) << c.name;
            EXPECT_EQ(image->size(), c.size) << c.name << " at " << screen;
            EXPECT_EQ(image->name(), std::string(c.name) + ".png");
            const std::vector<uint8_t>& rgba = image->rgba();
            bool drawn = false;
            // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4.
            // One pixel that is not fully transparent is enough; the size check alone would accept
            // a blank picture.
            for (size_t i = 3; i < rgba.size() && !drawn; i += 4) drawn = rgba[i] > 0;
            EXPECT_TRUE(drawn) << c.name;
        }
    }
    // A name the bundle lacks gives an empty picture that carries it, which the painter
    // reports as missing wherever a view shows it.
    const auto missing = Tools::imagesNamedFromCustomBundle("sdk_no_such_picture", "ZUGAMESDK");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->pixelWidth(), 0);
    EXPECT_EQ(missing->name(), "sdk_no_such_picture.png");
    oskit::Screen::main().setScale(scale);
    oskit::Bundle::main().setResourcePath(resources);
}

// Every resource bundle of the SDK's sources is found beside the library by a game whose
// bundle has none, the platform's and the facade's alike.
TEST(ResourceBundles, EachIsInstalledBesideTheLibrary) {
    const std::string resources = oskit::Bundle::main().resourcePath();
    omsa_test::TempDir empty;
    // An empty directory as the game's resources rules out a bundle of the game's own, so the
    // lookup has to fall back to the library's directory.
    oskit::Bundle::main().setResourcePath(empty.path());
    size_t found = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(OMSA_SOURCE_DIR) + "/sdk/ZUGAMESDK/Resources")) {
        if (entry.path().extension() != ".bundle") continue;
        ++found;
        const std::string name = entry.path().stem().string();
        EXPECT_EQ(ResourceBundles::path(name), ResourceBundles::libraryDirectory() + "/" + name + ".bundle");
        for (const auto& picture : std::filesystem::directory_iterator(entry.path())) {
            EXPECT_TRUE(std::filesystem::exists(ResourceBundles::path(name) + "/" + picture.path().filename().string()))
                << picture.path();
        }
    }
    // With no bundle in the source directory the loop would check nothing and still pass.
    EXPECT_GE(found, 1u);
    EXPECT_EQ(ResourceBundles::path("NoSuch"), "");
    oskit::Bundle::main().setResourcePath(resources);
}

TEST(JSONValue, IntegerAndBooleanValues) {
    struct Case {
        nlohmann::json value;
        int64_t integer;
        bool boolean;
    };
    // Texts are read from the front: leading spaces are skipped and reading stops at the first
    // non-digit, so " 12abc" is 12. Fractions are cut, 1.9 to 1. The boolean is not simply
    // "integer is not 0": "YES" reads as 0 but true. Null and dictionaries give 0 and false.
    const Case cases[] = {
        {1, 1, true},       {"1", 1, true},   {" 12abc", 12, true}, {"-2", -2, true}, {1.9, 1, true},
        {"x", 0, false},    {nullptr, 0, false}, {true, 1, true},   {"YES", 0, true}, {"0", 0, false},
        {{{"a", 1}}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JSONValue::intValue(c.value), c.integer) << c.value.dump();
        EXPECT_EQ(JSONValue::boolValue(c.value), c.boolean) << c.value.dump();
    }
}

// A number past the integer range reads as the range's end (no undefined cast), and a
// code is the number or its exact text only.
TEST(JSONValue, OutOfRangeNumbersAndExactCodes) {
    EXPECT_EQ(JSONValue::intValue(1e30), INT64_MAX);
    EXPECT_EQ(JSONValue::intValue(-1e30), INT64_MIN);
    // Just past the limit: INT64_MAX is about 9.22e18.
    EXPECT_EQ(JSONValue::intValue(9.3e18), INT64_MAX);
    EXPECT_EQ(JSONValue::intValue(nlohmann::json::parse("{\"code\":1e30}")["code"]), INT64_MAX);
    struct Case {
        nlohmann::json value;
        bool isOne;
    };
    // Stricter than intValue, which would read "1abc", " 1" and true as 1. The number 1.0 still
    // counts, since its value is exactly 1. 18446744073709551615 is 2^64 - 1, which turns into -1
    // when forced into a signed 64-bit integer, so it must be compared without such a cast.
    const Case cases[] = {
        {1, true},        {"1", true},  {1.0, true},          {18446744073709551615u, false}, {"1abc", false},
        {" 1", false},    {"01", false}, {true, false},       {1e30, false},  {nullptr, false},
        {nlohmann::json::object(), false}, {nlohmann::json::array({1}), false}, {1.5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(JSONValue::isCode(c.value, 1), c.isOne) << c.value.dump();
    EXPECT_TRUE(JSONValue::isCode("-9", -9));
    // nlohmann keeps unsigned and signed integers as separate types, so the unsigned zero checks
    // the other one.
    EXPECT_TRUE(JSONValue::isCode(0u, 0));
}

TEST(JSONValue, LogDescription) {
    EXPECT_EQ(JSONValue::logDescription(nlohmann::json::object()), "{\n}");
    // Keys come out in alphabetical order, because nlohmann's default object is a sorted map, and
    // texts are printed without quotes.
    EXPECT_EQ(JSONValue::logDescription({{"a", 1}, {"b", "x"}}), "{\n\ta : 1,\n\tb : x\n}");
    EXPECT_EQ(JSONValue::logDescription(nlohmann::json::array({1, 2})), "[\n\t1,\n\t2\n]");
    // The last comma of the whole text goes, wherever it is.
    EXPECT_EQ(JSONValue::logDescription({{"a", "x,y"}}), "{\n\ta : x,y\n}");
}

// What the player sees and the game gets: texts and numbers as the log prints them,
// dictionaries and arrays as JSON text, null as nothing.
TEST(JSONValue, TextForPeopleAndTheGame) {
    EXPECT_EQ(JSONValue::text({{"a", 1}, {"b", "名"}}), R"({"a":1,"b":"名"})");
    EXPECT_EQ(JSONValue::text(nlohmann::json::array({1, "x"})), R"([1,"x"])");
    EXPECT_EQ(JSONValue::text("x"), "x");
    EXPECT_EQ(JSONValue::text(2.5), "2.5");
    // text() lets a caller tell null from an empty text; textOrEmpty() folds the two together.
    EXPECT_EQ(JSONValue::text(nullptr), std::nullopt);
    EXPECT_EQ(JSONValue::textOrEmpty(nullptr), "");
}

TEST(Models, FillFromTheirEnvelopes) {
    auto login = LoginResult::responseWithDic({{"z", "1"}, {"frz", 1}, {"b", "u"}});
    EXPECT_TRUE(login->isMustRZ);
    // The code arrived as the text "1" and is kept in the form it came, so it has to be read
    // through JSONValue and not compared as a number directly.
    EXPECT_EQ(JSONValue::intValue(login->code), 1);
    EXPECT_EQ(login->userName, "u");
    EXPECT_TRUE(login->sign.is_null());
    EXPECT_FALSE(LoginResult::responseWithDic({{"z", 1}})->isMustRZ);
    // Even a null reply gives a model object, with the flag off, so the result can be used without
    // a null check.
    EXPECT_FALSE(LoginResult::responseWithDic(nullptr)->isMustRZ);

    // The notice's own fields sit one level down, under "data". status is turned into a text while
    // id keeps its type, and a field the reply lacks, such as content, stays null.
    auto notice = GetNotice::responseWithDic({{"code", 1}, {"msg", "m"}, {"data", {{"status", 1}, {"id", 7}}}});
    EXPECT_EQ(notice->status, "1");  // a text
    EXPECT_EQ(notice->noticeId, 7);  // as it came
    EXPECT_TRUE(notice->content.is_null());

    auto ways = PayWay::responseWithDic({{"code", 1}, {"data", {{{"z", 5}, {"b", "alipay"}}, {{"z", 6}}}}});
    // An ASSERT, because the lines below index both elements.
    ASSERT_EQ(ways->data.size(), 2u);
    EXPECT_EQ(ways->data[0]->mesage, "alipay");
    EXPECT_EQ(ways->data[1]->code, 6);
}

TEST(HTTPDictionary, AbsentValues) {
    nlohmann::json d = {{"k", "old"}};
    // An absent value removes the key, so the "old" one cannot be sent by mistake.
    HTTPDictionary::put(d, "k", std::nullopt);
    EXPECT_FALSE(d.contains("k"));
    // The four setters differ only in what a null becomes: "" for this one, 0 for TM, an explicit
    // null for FK, and no key at all for OP. Swapping one for another changes what the request
    // contains.
    HTTPDictionary::setObjectForField(d, "f", nullptr);
    EXPECT_EQ(d["f"], "");
    HTTPDictionary::setObjectForTMField(d, "t", nullptr);
    EXPECT_EQ(d["t"], 0);
    HTTPDictionary::setObjectForFKField(d, "n", nullptr);
    EXPECT_TRUE(d.contains("n") && d["n"].is_null());
    HTTPDictionary::setObjectForOPField(d, "o", nullptr);
    EXPECT_FALSE(d.contains("o"));
}

TEST(DeveicePlatform, NamesModels) {
    // A model missing from the table comes back as its own identifier, as "iPad9,9" does, so a new
    // device still has a usable name.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,1", "iPhone 4"}, {"iPhone5,3", "iPhone 5C"}, {"iPhone6,2", "iPhone 5S"},
        {"x86_64", "Simulator"},   {"iPad9,9", "iPad9,9"},
    };
    for (const auto& [machine, name] : cases) EXPECT_EQ(DeveicePlatform::platformName(machine), name);
}

}  // namespace OMSA_UNITY_ID
