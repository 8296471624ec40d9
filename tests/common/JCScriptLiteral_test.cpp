// Native text written into script source as a string literal.
#include "common/util/JCScriptLiteral.h"

#include <gtest/gtest.h>

#include <string>

namespace OMSA_UNITY_ID {

// Quotes, backslashes, control characters including 0x7f, and the separators U+2028 and U+2029
// come out escaped. Other UTF-8, a sequence cut short and single quotes pass through byte for
// byte.
TEST(ScriptLiteral, EscapesWhatWouldEndOrBreakTheLiteral) {
    const struct {
        // Not a C string, because a case may hold a zero byte: the explicit length 9 keeps the
        // text after it.
        std::string text;
        std::string literal;
    } cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"\");alert(1);(\"", "\"\\\");alert(1);(\\\"\""},
        {"one\ntwo\r\tthree", "\"one\\ntwo\\r\\tthree\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        {"\x7f", "\"\\u007f\""},
        {"line\xE2\x80\xA8sep\xE2\x80\xA9", "\"line\\u2028sep\\u2029\""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        {"cut \xE2\x80", "\"cut \xE2\x80\""},
        {"'single'", "\"'single'\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(omsa::toScriptStringLiteral(c.text), c.literal) << c.text;
    }
}

}  // namespace OMSA_UNITY_ID
