// Joining received pieces into WebSocket messages, and the UTF-8 check of text messages.
// The input is a series of pieces, each a flag byte (bit 0 binary, bit 1 final) and a
// length byte followed by that many bytes. Every message handed out is the pieces joined
// since the last one, within the cap; a text message decodes to UTF-16 and back to the
// same bytes.
#include <cstdint>
#include <string>

#include "brenn/webSocket/WsMessageJoiner.h"
#include "fuzz/FuzzSupport.h"

using omsa::WsMessageJoiner;
using omsa_fuzz::check;

namespace {

// UTF-16 back to UTF-8.
std::string encode(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    WsMessageJoiner joiner(1024);
    std::string joined;
    bool firstBinary = false;
    bool started = false;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        const std::string piece(reinterpret_cast<const char*>(data) + at, length);
        at += length;
        if (!started) {
            started = true;
            firstBinary = (flags & 1) != 0;
        }
        joined += piece;
        const WsMessageJoiner::Result result = joiner.add(piece.data(), piece.size(), (flags & 1) != 0, (flags & 2) != 0);
        switch (result) {
            case WsMessageJoiner::Result::kPending:
                check(joiner.pending(), "a pending message is pending");
                continue;
            case WsMessageJoiner::Result::kMessage: {
                check(joiner.isBinary() == firstBinary, "the type is the first piece's");
                const std::string message = joiner.take();
                check(message == joined, "the message is the pieces joined");
                check(message.size() <= 1024, "within the cap");
                if (!firstBinary) {
                    std::u16string text;
                    check(omsa::decodeUtf8(message.data(), message.size(), &text), "a text message is UTF-8");
                    check(encode(text) == message, "UTF-8 decodes to the same characters");
                }
                break;
            }
            case WsMessageJoiner::Result::kEmpty:
                check(joined.empty(), "an empty message had no bytes");
                break;
            case WsMessageJoiner::Result::kTooLarge:
                check(joined.size() > 1024, "only a message past the cap is too large");
                break;
            case WsMessageJoiner::Result::kBadText:
                check(!firstBinary && !omsa::decodeUtf8(joined.data(), joined.size(), nullptr), "only bad text is bad");
                break;
        }
        check(!joiner.pending(), "an outcome ends the message");
        joined.clear();
        started = false;
    }
    return 0;
}
