/*
 * Exercises a set of free helper functions for numbers, C strings, UTF-8, paths and URL escapes.
 * Most tests walk a table of inputs and expected results, where the odd rows matter most: null,
 * empty, malformed and just-too-long input each have a fixed answer that callers can see. Several
 * helpers write into the text they are given, so the tests hand them a private std::string copy
 * and then inspect that copy as well. The UTF-8 tests check decoding and encoding against each
 * other, and the logging test reads back what the URL helpers report.
 */
#include "common/util/JCCommonMethod.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using namespace omsa;

int decode(const std::vector<unsigned char>& bytes, int* cp) {
    // An exact-size heap copy, so the sanitizer sees any read past the given bytes.
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return UTF8ToUnicode(copy.get(), cp);
}

TEST(Numbers, PowerOfTwoAndParsing) {
    // Zero stays 0 instead of becoming 1, and a number that is already a power of two is returned
    // unchanged.
    struct { int n, want; } pow2[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {16, 16}, {1025, 2048}};
    for (auto c : pow2) EXPECT_EQ(mathCeilPowerOfTwo(c.n), c.want) << c.n;

    // Spaces are skipped, but one bad digit makes the whole result 0, so "fg" does not give 15.
    // Nine digits are refused, while eight may fill the sign bit: "FFFFFFFF" is -1. A result of 0
    // therefore does not tell an error from a real zero.
    struct { const char* text; int want; } hex[] = {
        {"ff", 255}, {"1 0", 16}, {" A", 10}, {"123456789", 0}, {"0x10", 0}, {"", 0},
        {nullptr, 0}, {"fg", 0}, {"7fffffff", 0x7fffffff}, {"FFFFFFFF", -1}};
    for (auto c : hex) EXPECT_EQ(hexStringToInt(c.text), c.want) << (c.text ? c.text : "null");

    // A leading "#" or lower-case "0x" selects hexadecimal. "0X1F" is read as decimal and stops at
    // the X, giving 0, just as "42abc" stops after 42.
    struct { const char* text; int want; } ints[] = {
        {"#1F", 31}, {"0x1F", 31}, {"0X1F", 0}, {"42abc", 42}, {"-7", -7}, {"", 0}, {nullptr, 0}};
    for (auto c : ints) EXPECT_EQ(stringToInt(c.text), c.want) << (c.text ? c.text : "null");

    EXPECT_FLOAT_EQ(stringToFloat("2.5px"), 2.5f);
    EXPECT_FLOAT_EQ(stringToFloat(nullptr), 0.0f);
}

TEST(Texts, SplitStringCutsTheCallersTextInPlace) {
    // Empty pieces are kept at the start and in the middle, but a separator at the very end adds
    // none: "a," gives one piece and ",a" gives two. Empty text still gives one empty piece,
    // unlike null, which gives an empty list.
    struct { const char* text; std::vector<std::string> want; } cases[] = {
        {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,", {"a"}}, {"", {""}}, {"abc", {"abc"}}};
    for (const auto& c : cases) {
        std::string text = c.text;
        std::vector<char*> parts{nullptr};  // cleared first
        splitString(parts, text.data(), ',');
        std::vector<std::string> got(parts.begin(), parts.end());
        EXPECT_EQ(got, c.want) << c.text;
        // The pieces point into the caller's string, so they must not be freed and are valid only
        // while that string lives unchanged.
        for (char* p : parts) EXPECT_TRUE(p >= text.data() && p <= text.data() + text.size());
    }
    std::vector<char*> parts{nullptr};
    splitString(parts, nullptr, ',');
    EXPECT_TRUE(parts.empty());

    std::string name = "a.b.PNG";
    EXPECT_STREQ(getExtName(name.data()), "PNG");
    EXPECT_EQ(name[1], '\0');  // every dot was cut
    std::string plain = "readme";
    // Without a dot the whole name comes back, so the result alone does not prove that there was
    // an extension.
    EXPECT_STREQ(getExtName(plain.data()), "readme");
}

TEST(Texts, StringReplace) {
    struct { const char* text; const char* from; const char* to; const char* want; } cases[] = {
        {"a.b.c", ".", "/", "a/b/c"},
        {"aaa", "a", "aa", "aaaaaa"},  // resumes after each inserted copy
        {"abcabc", "bc", "", "aa"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "x", "abc"},  // an empty pattern changes nothing (and ends)
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The replacement happens in the argument itself and is returned too, so a caller who
        // needs the original must copy it beforehand.
        std::string copy = stringReplace(text, c.from, c.to);
        EXPECT_EQ(text, c.want) << c.text << " " << c.from;
        EXPECT_EQ(copy, c.want);
    }
}

TEST(Texts, HashAndCaseFolding) {
    // Characters at even positions are XORed into the upper five bits and those at odd positions
    // into the lower five. "ab" gives 1 * 32 + 2 = 34; in "abc" the c joins the a, 1 ^ 3 = 2,
    // giving 2 * 32 + 2 = 66. The result stays below 1024, also for bytes above 127, so it can
    // index a table of that size.
    EXPECT_EQ(hashstr("ab"), (('a' & 31) << 5) | ('b' & 31));
    EXPECT_EQ(hashstr("abc"), ((('a' ^ 'c') & 31) << 5) | ('b' & 31));
    EXPECT_EQ(hashstr(""), 0);
    EXPECT_LT(hashstr("\xff\xfe\xfd\xfc"), 1024);

    // "@" and "[" are the neighbours of A and Z in ASCII, and catch a range check that is off by
    // one.
    std::string mixed = "AbZ\xC3\x89@[";
    EXPECT_EQ(UTF8ToLowercase(mixed.data()), mixed.data());
    EXPECT_EQ(mixed, "abz\xC3\x89@[");  // bytes outside A-Z untouched
    std::string word = "MiXeD1";
    EXPECT_STREQ(OmsaStrlwr(word.data()), "mixed1");
    EXPECT_STREQ(OmsaStrupr(word.data()), "MIXED1");
    EXPECT_EQ(UTF8ToLowercase(nullptr), nullptr);
}

TEST(Utf8, DecodesOneCharacterAndNeverReadsPastTheText) {
    // A valid sequence returns its length, as E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = 0x4E2D with
    // length 3. A broken one returns length 1 and the lead byte itself as the code point, so a
    // caller that advances by the result still moves on, one byte at a time.
    struct { std::vector<unsigned char> bytes; int length, cp; } cases[] = {
        {{'A', 0}, 1, 'A'},
        {{0xC3, 0xA9, 0}, 2, 0xE9},
        {{0xE4, 0xB8, 0xAD, 0}, 3, 0x4E2D},
        {{0xF0, 0x9F, 0x98, 0x80, 0}, 4, 0x1F600},
        {{0xF8, 0x88, 0x80, 0x80, 0x80, 0}, 5, 0x200000},
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80, 0}, 6, 0x4000000},
        {{0x80, 0}, 1, 0x80},              // stray continuation byte: itself
        {{0xF0, 0}, 1, 0xF0},              // the text ends inside the sequence
        {{0xE4, 0xB8, 0}, 1, 0xE4},
        {{0xFC, 0x80, 0x80, 0}, 1, 0xFC},
        {{0xE4, 'A', 'B', 0}, 1, 0xE4},    // not a continuation byte
        {{0xC3, 0xC3, 0xA9, 0}, 1, 0xC3},
    };
    for (const auto& c : cases) {
        int cp = -1;
        EXPECT_EQ(decode(c.bytes, &cp), c.length) << std::hex << int(c.bytes[0]);
        EXPECT_EQ(cp, c.cp) << std::hex << int(c.bytes[0]);
    }
    int cp = 0;
    EXPECT_EQ(UTF8ToUnicode(nullptr, &cp), 0);
}

TEST(Utf8, EncodesEveryLengthAndDecodesItBack) {
    // The values sit on both sides of the limits for each length: 7, 11, 16, 21, 26 and 31 bits.
    // Sequences of five and six bytes go beyond today's Unicode range but must still survive the
    // round trip.
    struct { unsigned cp; int length; } cases[] = {
        {0x41, 1}, {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4},
        {0x1FFFFF, 4}, {0x200000, 5}, {0x3FFFFFF, 5}, {0x4000000, 6}, {0x7FFFFFFF, 6}};
    for (auto c : cases) {
        char buf[8] = {};
        char* end = UnicodeToUTF8(c.cp, buf);
        ASSERT_EQ(end - buf, c.length) << std::hex << c.cp;
        int back = 0;
        EXPECT_EQ(UTF8ToUnicode(reinterpret_cast<unsigned char*>(buf), &back), c.length);
        EXPECT_EQ(static_cast<unsigned>(back), c.cp);
    }
    char e9[3] = {};
    UnicodeToUTF8(0xE9, e9);
    EXPECT_STREQ(e9, "\xC3\xA9");
    EXPECT_EQ(UnicodeToUTF8(0x41, nullptr), nullptr);
}

TEST(Utf8, SixteenBitStrings) {
    unsigned short units[4] = {9, 9, 9, 9};
    const auto* hello = reinterpret_cast<const unsigned char*>("h\xC3\xA9llo");
    // The return value is one more than the limit when the text has more characters than fit,
    // which is how a caller notices the cut. The terminator comes after the limit, so the array
    // needs limit + 1 units: four here for a limit of 3.
    EXPECT_EQ(UTF8StrToUnicodeStr(hello, units, 3), 4);  // more than 3 characters
    EXPECT_EQ(units[0], 'h');
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[2], 'l');
    EXPECT_EQ(units[3], 0);

    unsigned short all[6];
    EXPECT_EQ(UTF8StrToUnicodeStr(hello, all, 5), 5);
    EXPECT_EQ(all[5], 0);
    // A character above U+FFFF takes one unit, not a surrogate pair, so its upper bits are lost
    // and it cannot be converted back.
    unsigned short emoji[2];
    EXPECT_EQ(UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>("\xF0\x9F\x98\x80"), emoji, 1), 1);
    EXPECT_EQ(emoji[0], 0xF600);  // low 16 bits
    EXPECT_EQ(UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>(""), all, 5), 0);
    EXPECT_EQ(UTF8StrToUnicodeStr(nullptr, all, 5), 0);

    // Units from U+8000 up are code points, not negative numbers: three bytes each.
    short in[] = {0x41, 0x4E2D, static_cast<short>(0x9A6C), static_cast<short>(0xFFFF), 0};
    char buf[16];
    int count = -1, bytes = -1;
    // The four characters take 1 + 3 + 3 + 3 = 10 bytes and the terminator makes 11. The byte
    // count includes that terminator while the character count does not.
    ASSERT_EQ(UnicodeStrToUTF8Str(in, buf, 11, count, bytes), buf);
    EXPECT_STREQ(buf, "A\xE4\xB8\xAD\xE9\xA9\xAC\xEF\xBF\xBF");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(bytes, 11);
    EXPECT_EQ(UnicodeStrToUTF8Str(in, buf, 10, count, bytes), nullptr);  // no room for the 0
    short empty[] = {0};
    EXPECT_EQ(UnicodeStrToUTF8Str(empty, buf, 0, count, bytes), nullptr);
    ASSERT_EQ(UnicodeStrToUTF8Str(empty, buf, 1, count, bytes), buf);
    EXPECT_EQ(bytes, 1);
}

TEST(Utf8, WideStringsOfAnyLengthFromManyThreads) {
    EXPECT_EQ(utf8_unicode("h\xC3\xA9llo"), L"h\u00e9llo");
    EXPECT_EQ(utf8_unicode(""), L"");
    EXPECT_EQ(utf8_unicode(nullptr), L"");
    // A text of 101 characters shows that the result is not bounded by a small fixed size, and the
    // last character would be the first one lost.
    std::string longText(100, 'x');
    longText += "\xE4\xB8\xAD";
    EXPECT_EQ(utf8_unicode(longText.c_str()), std::wstring(100, L'x') + L"\u4e2d");

    // Each call decodes in its own storage: concurrent callers never see each other's text.
    auto worker = [](const char* text, const wchar_t* want, bool* ok) {
        for (int i = 0; i < 2000; ++i) *ok = *ok && utf8_unicode(text) == want;
    };
    // Each thread writes only its own flag, and the flags are read after both joins, so the test
    // itself has no data race.
    bool ok1 = true, ok2 = true;
    std::thread a(worker, "short one", L"short one", &ok1);
    std::thread b(worker, "\xE4\xB8\xAD\xE6\x96\x87", L"\u4e2d\u6587", &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

TEST(Utf8, SplitsIntoCharacters) {
    using V = std::vector<std::string>;
    // n counts bytes. Splitting stops at the first character that is cut off or malformed and
    // keeps those before it. Leads of two and three bytes have their continuation bytes checked;
    // longer ones only need enough bytes, so FC with four followers stops because it needs six in
    // total.
    struct { std::string text; long n; V want; } cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD", 6, {"a", "\xC3\xA9", "\xE4\xB8\xAD"}},
        {"a\xC3\xA9\xE4\xB8\xAD", 4, {"a", "\xC3\xA9"}},    // cut inside the third character
        {"a\xC3\xA9", 2, {"a"}},
        {"a\x80z", 3, {"a"}},                               // stray continuation byte
        {"x\xC3z", 3, {"x"}},                               // missing continuation byte
        {"\xE4\xB8z", 3, {}},
        {"\xF0xyz!", 5, {"\xF0xyz", "!"}},                  // four-byte lead not checked
        {"\xF8" "abcd", 5, {"\xF8" "abcd"}},
        {"\xFC" "abcd", 5, {}},                             // runs past n
        {"ab", 100, {"a", "b"}},                            // n beyond the text
        {"ab", -1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(paserUTF8(c.text, c.n), c.want) << c.text << " " << c.n;
}

TEST(Paths, SplitPathAppendsNonEmptyComponents) {
    // The list is appended to, not cleared, and both slashes separate. The result says whether
    // this call added a component, so a path made only of separators gives false.
    std::vector<std::string> out{"keep"};
    EXPECT_TRUE(splitPath("/a//b\\c/", out));
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "a", "b", "c"}));
    std::vector<std::string> none;
    EXPECT_FALSE(splitPath("//\\", none));
    EXPECT_FALSE(splitPath("", none));
    EXPECT_FALSE(splitPath(nullptr, none));
    EXPECT_TRUE(none.empty());
}

TEST(Paths, LowercaseExtensionOfUrl) {
    // Only the part before "?" is searched, and the dot is included in the result. An extension
    // longer than 31 bytes, counting the dot, gives an empty string rather than a shortened one.
    struct { const char* url; const char* want; } cases[] = {
        {"h/A.PNG?x=1", ".png"},
        {"a/b.c/readme", ".c/readme"},  // the search does not stop at "/"
        {".htaccess", ""},              // the first byte is never examined
        {"x.JS?a.b", ".js"},            // dots in the query do not count
        {"noext", ""},
        {"a?b.c", ""},
        {"a.", "."},
        {"f.012345678901234567890123456789", ".012345678901234567890123456789"},  // 31 bytes
        {"f.0123456789012345678901234567890", ""},  // 32 bytes
        {nullptr, ""},
    };
    for (auto c : cases) EXPECT_EQ(getLowercaseExtOfUrl(c.url), c.want) << (c.url ? c.url : "null");
}

TEST(UrlCoding, EncodeAndDecode) {
    EXPECT_EQ(UrlEncode("a b&c/d"), "a+b&c%2Fd");
    EXPECT_EQ(UrlEncode("\xE4"), "%E4");
    // "%" passes through, so text that is already escaped is not escaped twice; the price is that
    // a literal percent sign cannot be told from an escape when decoding.
    EXPECT_EQ(UrlEncode("%&-.:=_~|AZaz09"), "%&-.:=_~|AZaz09");
    EXPECT_EQ(UrlEncode("'\"<?#+"), "%27%22%3C%3F%23%2B");
    EXPECT_EQ(UrlEncode(nullptr), "");

    EXPECT_EQ(UrlDecode("a+b%2F"), "a b/");
    EXPECT_EQ(UrlDecode("%e4%C3%A9"), "\xE4\xC3\xA9");
    EXPECT_EQ(UrlDecode(nullptr), "");

    // Every byte but "%" (which encoding keeps) comes back from a round trip.
    std::string all;
    // Starts at 1 because the text is passed as a C string, which a zero byte would end. "+"
    // survives since it is encoded as %2B, while a bare "+" would decode to a space.
    for (int c = 1; c < 256; ++c) if (c != '%') all += static_cast<char>(c);
    EXPECT_EQ(UrlDecode(UrlEncode(all.c_str()).c_str()), all);

    EXPECT_EQ(_ToHex(0), '0');
    EXPECT_EQ(_ToHex(15), 'F');
    // Letters past F are not refused but count on from 10, so z is 10 + 25 = 35.
    EXPECT_EQ(_FromHex('z'), 35);
}

TEST(UrlCoding, ShortEscapesAndBadDigitsAreLogged) {
    omsa_test::LogCapture captured;
    // An escape with fewer than two characters after it loses only its "%"; the rest is kept as
    // plain text and decoding goes on.
    EXPECT_EQ(UrlDecode("50%"), "50");
    EXPECT_EQ(UrlDecode("5%a"), "5a");
    EXPECT_EQ(_FromHex('#'), 0);
    const std::string log = captured.text();
    EXPECT_NE(log.find("UrlDecode length error:50%"), std::string::npos) << log;
    EXPECT_NE(log.find("UrlDecode length error:5%a"), std::string::npos) << log;
    // The logged 35 is the character code of "#", not a digit value.
    EXPECT_NE(log.find("_FromHex error:35"), std::string::npos) << log;
}

}  // namespace OMSA_UNITY_ID
