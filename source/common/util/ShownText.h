#pragma once
// Text the main thread lays out for the player (a toast's, an alert's, a server's text on
// a screen) has a bound: laying out megabytes of it holds the main thread for seconds,
// and nobody reads that much in a toast. A longer text is cut at a character's start,
// with a warning line. Any thread.
#include <cstddef>
#include <string>

namespace omsa {

// The most bytes of a toast's text that are laid out.
constexpr size_t kMaxToastTextBytes = 1024;
// The most bytes of an alert's text, and of any other text a server sends to a screen.
constexpr size_t kMaxShownTextBytes = 4096;

// The text, cut to at most max bytes at the start of a UTF-8 character; a cut is logged
// as "WHO: a text of N bytes is cut to its first M".
std::string shownText(std::string text, size_t max, const char* who);

}  // namespace omsa
