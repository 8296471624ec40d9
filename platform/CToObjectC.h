#pragma once
// The C bridge from the engine's portable code to the platform. This header holds the
// log sinks; the main-thread posts, the script run loop and the device queries join it
// as the host grows.

// Error, warning and information sinks: format printf-style (the format is UTF-8) and
// write one line to the system log (standard error). No level mark and no filtering:
// callers test the debug level first.
void CToObjectCLogE(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CToObjectCLogW(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CToObjectCLogI(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The script console's output line: the text written with the format " %s".
void CToObjectCLogIExt(const char* text);
