#pragma once
// Stands in for AVAudioSession's shared instance: the category and the active switch the
// application sets, and the interruptions the system sends (a phone call, another
// application taking the audio). On Linux nothing competes for the sound device, so no
// interruption ever comes by itself: the harness and tests inject them, and can make the
// session refuse a category, as a system that cannot grant it would. Any thread; an
// interruption notification is posted on the calling thread.
#include <mutex>
#include <string>

namespace oskit {

class AudioSession {
public:
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kInterruptionNotification = "AVAudioSessionInterruptionNotification";
    // The key of the notification's user info that holds the interruption type.
    static constexpr const char* kInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
    enum InterruptionType { Ended = 0, Began = 1 };

    static AudioSession& shared();

    // False, with the reason in error (when given), while the session refuses the
    // category; the category is then unchanged.
    bool setCategory(const std::string& category, std::string* error = nullptr);
    std::string category() const;
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const;

    // ---- What the system does ----
    // From now on setCategory refuses this category (empty: refuses none).
    void setRefusedCategory(const std::string& category);
    // An interruption begins or ends: a beginning makes the session inactive, and the
    // interruption notification goes out with the type under kInterruptionTypeKey.
    void interrupt(InterruptionType type);

    // Back to the start: solo ambient, inactive, nothing refused. For tests.
    void reset();

private:
    AudioSession() = default;

    mutable std::mutex m_kLock;
    std::string m_sCategory = kCategorySoloAmbient;  // guarded by m_kLock
    bool m_bActive = false;                          // guarded by m_kLock
    std::string m_sRefused;                          // guarded by m_kLock
};

}  // namespace oskit
