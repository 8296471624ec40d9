// JSON from outside, with a bound on its nesting; see JsonText.h.
#include "oskit/JsonText.h"

#include <unistd.h>

namespace oskit {

// Counts open brackets in one pass without recursion, leaving out those inside strings:
// {"a":[1,"]"]} gives 2.
size_t jsonNesting(std::string_view text, size_t limit) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The parser takes a zero byte for the end of the text: what follows is not read.
        if (c == '\0') break;
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // Stops at the first level past the limit; the result is then limit + 1, not the full
            // depth.
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test above keeps a stray closing bracket from wrapping the unsigned depth below
            // 0.
            --depth;
        }
    }
    return deepest;
}

nlohmann::json parseJson(std::string_view text, std::string* why, bool* tooDeep) {
    const bool deep = jsonNesting(text) > kMaxJsonDepth;
    if (tooDeep != nullptr) *tooDeep = deep;
    if (deep) {
        if (why != nullptr) *why = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        // The same discarded value as for text that is not JSON, so callers need one test; tooDeep
        // tells the two apart.
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() && why != nullptr) *why = "not JSON";
    return value;
}

void writeStderrLine(const std::string& text) {
    const std::string line = text + "\n";
    size_t done = 0;
    // write may accept only part of the line, so the rest is sent in further calls. An error drops
    // what remains.
    while (done < line.size()) {
        const ssize_t w = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

}  // namespace oskit
