#pragma once
// Stands in for the system's advertising-identifier manager: an identifier text and the
// user's tracking switch. Tracking is off until the harness or a test turns it on with
// an identifier (tarkoBT's "device idfa UUID|off"); while it is off the identifier reads
// as the all-zero UUID, as the system answers then. Nothing is kept across runs. Any
// thread.
#include <mutex>
#include <string>

namespace oskit {

class AdvertisingIdentifier {
public:
    static constexpr const char* kZero = "00000000-0000-0000-0000-000000000000";

    static AdvertisingIdentifier& shared();

    std::string advertisingIdentifier() const;
    bool isAdvertisingTrackingEnabled() const;
    // Tracking on with this identifier.
    void enableTracking(const std::string& uuid);
    void disableTracking();

    // Whether text has the form of a UUID (8-4-4-4-12 hexadecimal digits).
    static bool isUUID(const std::string& text);
    // A new random (version 4) UUID in upper case, as the system's UUID service writes it.
    static std::string createUUID();

private:
    AdvertisingIdentifier() = default;
    mutable std::mutex m_kLock;
    std::string m_sIdentifier;  // guarded by m_kLock; empty while tracking is off
};

}  // namespace oskit
