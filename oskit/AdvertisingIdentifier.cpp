// The advertising identifier and its tracking switch; see AdvertisingIdentifier.h.
#include "oskit/AdvertisingIdentifier.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace oskit {

// Keeps one identifier text for the process behind a mutex and lets that text double as the
// tracking switch, with no separate flag that could disagree with it. Enabling stores an
// upper-cased copy, disabling empties it, and both readers judge by emptiness alone. The static
// helpers check and make UUID text without touching this state.
AdvertisingIdentifier& AdvertisingIdentifier::shared() {
    static AdvertisingIdentifier manager;
    return manager;
}

std::string AdvertisingIdentifier::advertisingIdentifier() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_sIdentifier.empty() ? std::string(kZero) : m_sIdentifier;
}

bool AdvertisingIdentifier::isAdvertisingTrackingEnabled() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return !m_sIdentifier.empty();
}

// Takes the text unchecked: isUUID is a separate call, and an empty string leaves tracking off.
void AdvertisingIdentifier::enableTracking(const std::string& uuid) {
    std::string upper = uuid;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> lock(m_kLock);
    m_sIdentifier = upper;
}

void AdvertisingIdentifier::disableTracking() {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_sIdentifier.clear();
}

bool AdvertisingIdentifier::isUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each dash follows its group: 8, then 8 + 1 + 4 = 13, then 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string AdvertisingIdentifier::createUUID() {
    std::random_device device;
    unsigned char b[16];
    for (unsigned char& byte : b) byte = static_cast<unsigned char>(device() & 0xff);
    // Fixes the version and variant bits: 0xAB here becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    // 32 digits, 4 dashes and the closing null.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace oskit
