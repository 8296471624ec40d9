#pragma once
// Free helpers shared by the whole engine: numbers, texts, UTF-8 and 16-bit text,
// ASCII case folding, file extensions, paths and URL encoding.
//
// Texts are byte strings: UTF-8 where characters matter, plain bytes otherwise. Case
// folding is ASCII-only (A to Z) except in OmsaStrlwr/OmsaStrupr, which go through the
// C library. Every helper here may run on any thread; none keeps state.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace omsa {

// ---- Numbers and texts ----

// The smallest power of two that is n or more (1 for 1, 8 for 5, 0 for 0).
int mathCeilPowerOfTwo(int n);
// Up to 8 hexadecimal digits, spaces skipped; 0 for a longer or empty text or any
// other character.
int hexStringToInt(const char* text);
// "#1F" and "0x1F" as hexadecimal, anything else as decimal, read as far as it goes;
// 0 for null.
int stringToInt(const char* text);
// The standard string-to-double conversion as a float; 0 for null.
float stringToFloat(const char* text);
// Splits text in place: every sep becomes a 0 byte. out receives the start of text and a
// pointer after every separator that is not at the end, so "a,,b" gives "a", "", "b".
// The pointers lead into the caller's text.
void splitString(std::vector<char*>& out, char* text, char sep);
// The piece after the last "." that is followed by something, or the whole text when
// it has no "."; every "." of text becomes a 0 byte (pass a writable copy).
char* getExtName(char* path);
// Replaces every occurrence of from, left to right, resuming after each inserted copy
// of to; returns a copy of the changed text. An empty from changes nothing.
std::string stringReplace(std::string& text, const std::string& from, const std::string& to);
// A 10-bit hash: (XOR of even-position bytes & 31) << 5 | (XOR of odd-position bytes & 31).
int hashstr(const char* text);
// A to Z become a to z in place; returns text.
char* UTF8ToLowercase(char* text);
// Every byte through the C library's tolower / toupper in place; returns text.
char* OmsaStrlwr(char* text);
char* OmsaStrupr(char* text);

// ---- UTF-8 and 16-bit text ----

// Decodes the character at s (1 to 6 bytes by its lead byte) into *out and returns its
// length. A stray continuation byte, or a lead byte whose continuation bytes are missing
// (the text ends first) or malformed, is taken as one character of the byte's own value.
// 0 when s or out is null.
int UTF8ToUnicode(const unsigned char* s, int* out);
// Decodes up to max characters of a 0-terminated text into 16-bit units (code points
// above U+FFFF keep their low 16 bits), writing a 0 unit after each; out needs max + 1
// units. Returns the number of units, max + 1 when the text holds more than max
// characters, 0 for a null or empty text.
int UTF8StrToUnicodeStr(const unsigned char* s, unsigned short* out, int max);
// Encodes one code point (1 to 6 bytes) at out; returns the position after the last
// byte written, null for a null out.
char* UnicodeToUTF8(unsigned int cp, char* out);
// Encodes a 0-terminated string of 16-bit units (each an unsigned code point) into buf
// with a terminating 0. count receives the characters, bytes the length with the
// terminator. Returns buf, or null when the text and its terminator do not fit in cap.
char* UnicodeStrToUTF8Str(short* in, char* buf, int cap, int& count, int& bytes);
// The text as a wide string, one wide character per decoded 16-bit unit.
std::wstring utf8_unicode(const char* text);
// The first n bytes of text as one string per UTF-8 character. The walk stops at a stray
// continuation byte and at a sequence that is cut off by the end of the n bytes; two-
// and three-byte sequences must also have continuation bytes.
std::vector<std::string> paserUTF8(std::string text, long n);
// The bytes of the character at the start of bytes, of which remaining can be read, by
// the rules of paserUTF8's walk; 0 where that walk stops (no bytes left, a stray
// continuation byte, a cut-off or, for two- and three-byte sequences, broken sequence).
size_t utf8CharBytes(const unsigned char* bytes, size_t remaining);
// Whether length bytes read as UTF-8 by the lead bytes' counts alone: every lead byte
// (0xC0-0xDF one, 0xE0-0xEF two, 0xF0-0xF7 three, 0xFC-0xFD five, other bytes above 0xF7
// four continuation bytes) is followed by as many 10xxxxxx bytes, and no continuation
// byte stands alone. Overlong forms and code points beyond U+10FFFF pass; an empty text
// is UTF-8.
bool IsTextUTF8(const char* text, long length);
// The first at most max bytes of text, cut back to the start of a UTF-8 character so
// that no character is split; the whole text when it fits.
std::string cutUTF8(const std::string& text, size_t max);
// The length cutUTF8 keeps of text.
size_t utf8CutLength(std::string_view text, size_t max);
// Cuts text to what cutUTF8 keeps of it; true when that left something out.
bool cutUTF8InPlace(std::string& text, size_t max);
// UTF-8 as UTF-16, each ill-formed part (a stray or missing continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF) as one U+FFFD, as a browser decodes
// text; out, when given, receives the text. True when no part was ill-formed.
bool utf8ToUtf16(const char* bytes, size_t length, std::u16string* out);

// ---- Paths and URLs ----

// Appends every non-empty component between "/" or "\" to out (not cleared); true when
// out is not empty afterwards.
bool splitPath(const char* path, std::vector<std::string>& out);
// The extension with its dot, lower-cased: from the last "." before the query (the first
// byte of the text never counts) to the query. "" when there is none or when it is
// longer than 31 bytes.
std::string getLowercaseExtOfUrl(const char* url);
// The canonical text of a URL, the key of the resource it names: the JCUrl directory
// URL + "/" + the file name, lower-cased (A to Z) when lower is set, then the query,
// which stays as it is and is dropped for file URLs. protocol receives the JCUrl
// protocol number. "/" for a text that does not parse.
std::string normalizePath(const char* url, bool lower, int& protocol);
// ASCII letters and digits and "%&-.:=_~|" stay, a space becomes "+", every other byte
// becomes %XX (upper-case hexadecimal).
std::string UrlEncode(const char* text);
// "+" becomes a space and %XX the byte it names; a "%" without two bytes after it is
// dropped and logged.
std::string UrlDecode(const char* text);
// The upper-case hexadecimal digit of n (0 to 15).
unsigned char _ToHex(unsigned char n);
// 0-9 for "0"-"9", 10-35 for "A"-"Z" and "a"-"z"; anything else is logged and gives 0.
unsigned char _FromHex(unsigned char c);

// ---- Memory ----

// The application's used memory; not measured on this platform: always 0.
long getAppUsedMem();

}  // namespace omsa
