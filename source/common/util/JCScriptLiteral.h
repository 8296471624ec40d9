#pragma once
// Native text that goes into script source as a string value: it is written as a
// double-quoted script string literal, so that quotes, backslashes and line breaks in
// the text stay part of the value instead of ending it.
#include <string>
#include <string_view>

namespace omsa {

// The text as a script string literal, the double quotes included. Quotes and
// backslashes get a backslash, line breaks and other control characters and the two
// Unicode line separators are written as escapes; every other byte is kept.
std::string toScriptStringLiteral(std::string_view text);

}  // namespace omsa
