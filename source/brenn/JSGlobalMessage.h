#pragma once
// The engine-wide message functions beside the script's global functions: they show a
// text to the user in a native alert (the platform's alert queue), without waiting.

namespace omsa {

// Formats printf-style and shows the text. The text is formatted into 1024 bytes, and
// when it needs more, into 4096; a longer text is cut at 4095 bytes.
void alert(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows the text as it is.
void OmsaAlert(const char* text);

}  // namespace omsa
