#pragma once
// Joins the pieces that libwebsockets hands over for one connection into whole messages.
// A message may come as several frames (a first frame with FIN=0 and continuation frames)
// and each frame in several pieces of at most the receive buffer's size; the message is
// complete with the last piece of the frame that carries FIN. Its type (text or binary)
// is the first frame's. A text message must be valid UTF-8 as a whole, so a character
// split over two frames is joined before it is checked. A message that grows past the
// size cap is refused and the connection is to be failed.
//
// Used by one thread at a time (the connection's service thread).
#include <cstddef>
#include <string>

namespace omsa {

class WsMessageJoiner {
public:
    // The largest message a connection accepts, in bytes.
    static constexpr size_t kDefaultMaxMessageBytes = size_t{32} << 20;

    enum class Result {
        kPending,   // more pieces are to come
        kMessage,   // a whole message: take() it
        kEmpty,     // a message of no bytes, which is not delivered
        kTooLarge,  // the message grew past the cap; what was joined is dropped
        kBadText,   // a text message that is not valid UTF-8; dropped
    };

    explicit WsMessageJoiner(size_t maxMessageBytes = kDefaultMaxMessageBytes) : m_nMaxBytes(maxMessageBytes) {}

    // One piece of a frame. binary is the frame's type as reported for this piece; final
    // says that this piece ends the message (the last piece of a FIN frame).
    Result add(const char* bytes, size_t length, bool binary, bool final);

    // After kMessage: the message's bytes and type; the joiner is then empty.
    std::string take();
    bool isBinary() const { return m_bBinary; }
    // Whether a message has begun and not ended.
    bool pending() const { return m_bStarted; }
    // Drops a message begun and not ended.
    void reset();

private:
    size_t m_nMaxBytes;
    std::string m_sBytes;
    bool m_bBinary = false;
    bool m_bStarted = false;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF); out, when given, then holds them as UTF-16 (unspecified on false).
bool decodeUtf8(const char* bytes, size_t length, std::u16string* out);

}  // namespace omsa
