#pragma once

namespace omsa {

// Standard Base64 (the RFC 4648 alphabet, "=" padding), 0-terminated. out needs
// 4 * ceil(n / 3) + 1 bytes; returns the length without the terminator.
int base64Encode(char* out, const char* data, unsigned int n);

// Decodes n characters of Base64 text (whole groups of 4; a shorter tail is ignored)
// into out, 0-terminated, and returns the number of bytes. A "=" in the third or fourth
// place of a group ends that group. No other validation is done. out needs
// 3 * (n / 4) + 1 bytes.
int encodeGetChar(char* out, const char* text, unsigned int n);

// The 6-bit value of a Base64 character; 64 for "=" and for any other character.
unsigned char decodeGetByte(char c);

}  // namespace omsa
