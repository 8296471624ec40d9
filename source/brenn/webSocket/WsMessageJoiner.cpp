#include "brenn/webSocket/WsMessageJoiner.h"

#include <utility>

#include "common/util/Log.h"

namespace omsa {

WsMessageJoiner::Result WsMessageJoiner::add(const char* bytes, size_t length, bool binary, bool final) {
    if (!m_bStarted) {
        m_bStarted = true;
        m_bBinary = binary;
    } else if (binary != m_bBinary) {
        // Continuation frames carry no type of their own; a change means the peer broke
        // the framing. The first frame's type holds.
        LOGE("warn:difference frame type\xA3\xA1");
    }
    if (length > 0 && bytes != nullptr) {
        if (length > m_nMaxBytes - m_sBytes.size()) {
            reset();
            return Result::kTooLarge;
        }
        m_sBytes.append(bytes, length);
    }
    if (!final) return Result::kPending;
    m_bStarted = false;
    if (m_sBytes.empty()) return Result::kEmpty;
    if (!m_bBinary) {
        if (!decodeUtf8(m_sBytes.data(), m_sBytes.size(), nullptr)) {
            m_sBytes.clear();
            return Result::kBadText;
        }
    }
    return Result::kMessage;
}

std::string WsMessageJoiner::take() {
    std::string bytes;
    bytes.swap(m_sBytes);
    return bytes;
}

void WsMessageJoiner::reset() {
    std::string().swap(m_sBytes);
    m_bStarted = false;
}

bool decodeUtf8(const char* bytes, size_t length, std::u16string* out) {
    if (out != nullptr) {
        out->clear();
        out->reserve(length);
    }
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (out != nullptr) out->push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        int more = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return false;  // a continuation byte, an overlong lead (C0, C1) or F5 to FF
        }
        if (length - i <= static_cast<size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = s[i + static_cast<size_t>(k)];
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (out != nullptr) {
            if (code >= 0x10000) {
                code -= 0x10000;
                out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                out->push_back(static_cast<char16_t>(code));
            }
        }
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

}  // namespace omsa
