#pragma once
// Emoji in their escaped text form and back. The escaped form is plain ASCII: every
// UTF-16 unit that is no ASCII character is written "\u" and four hexadecimal digits, a
// backslash as two backslashes, so "\uD83D\uDE20" (twelve characters) stands for U+1F620.
// Any thread.
#include <optional>
#include <string>

class NSStringEmoji {
public:
    // The text the escaped form stands for (UTF-8): "\uXXXX" gives that UTF-16 unit (two
    // of them a surrogate pair, a lone one U+FFFD), "\\" a backslash, "\" and three
    // octal digits that byte's character; nothing for a text that is no escaped form (a
    // character outside ASCII, or a backslash followed by anything else).
    static std::optional<std::string> emojiImage(const std::string& escaped);
    // The escaped form of a text (UTF-8): its inverse.
    static std::string emojiText(const std::string& text);
};
