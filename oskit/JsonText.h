#pragma once
// JSON text that comes from outside the program (a server's reply, a file anyone may have
// written, a script's arguments) read with a bound on how deeply its arrays and objects
// nest: the values are copied, printed and walked by recursive code, so a few kilobytes
// of "[[[[..." must be refused before they become a value.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace oskit {

// The deepest nesting of arrays and objects that parseJson takes.
constexpr size_t kMaxJsonDepth = 512;

// How deeply the text's arrays and objects nest, brackets inside strings not counted;
// counting stops at limit + 1.
size_t jsonNesting(std::string_view text, size_t limit = kMaxJsonDepth);

// The text as JSON, or a discarded value when it is no JSON (invalid UTF-8 included) or
// nests deeper than kMaxJsonDepth; why then says which, and tooDeep is set for the latter.
// Every JSON text from outside the program is read here.
nlohmann::json parseJson(std::string_view text, std::string* why = nullptr, bool* tooDeep = nullptr);

// A line on standard error, written whole (for the stand-ins' own reports).
void writeStderrLine(const std::string& text);

}  // namespace oskit
