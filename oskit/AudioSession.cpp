// The audio session (stands in for AVAudioSession); see AudioSession.h.
#include "oskit/AudioSession.h"

#include "oskit/NotificationCenter.h"

namespace oskit {

// Built on the first call; the language makes that initialisation safe when several threads arrive
// at once.
AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category, std::string* error) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // An empty m_sRefused means nothing is refused; without that test, setting an empty category
    // would match it and fail.
    if (!m_sRefused.empty() && category == m_sRefused) {
        if (error) *error = "the audio session refuses the category " + category;
        return false;
    }
    m_sCategory = category;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_sCategory;
}

bool AudioSession::setActive(bool active, std::string*) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_bActive = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_bActive;
}

void AudioSession::setRefusedCategory(const std::string& category) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_sRefused = category;
}

void AudioSession::interrupt(InterruptionType type) {
    // The lock's scope closes before the notification goes out. Observers run on this thread, and
    // one that calls isActive() or setActive() would deadlock on the non-recursive mutex if it
    // were still held. Ended leaves m_bActive alone, so the session stays inactive until
    // setActive(true).
    if (type == Began) {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_bActive = false;
    }
    NotificationCenter::defaultCenter().postNotification(kInterruptionNotification, "",
                                                         {{kInterruptionTypeKey, static_cast<double>(type)}});
}

void AudioSession::reset() {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_sCategory = kCategorySoloAmbient;
    m_bActive = false;
    m_sRefused.clear();
}

}  // namespace oskit
