/*
 * Gathers pieces in one string, checking the size before each append and the UTF-8 once, when the
 * final piece arrives. A whole message stays here until take(), which must come before the next
 * add() or the two run together.
 */
#include "brenn/webSocket/WsMessageJoiner.h"

#include <utility>

#include "common/util/JCCommonMethod.h"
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
        // Comparing with the room left cannot overflow, as the joined size never passes the cap:
        // with a cap of 10 and 8 bytes held, 3 more are refused because 3 > 2.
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

bool decodeUtf8(const char* bytes, size_t length, std::u16string* out) { return utf8ToUtf16(bytes, length, out); }

}  // namespace omsa
