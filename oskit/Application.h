#pragma once
// Stands in for UIApplication's shared application, for what the engine asks of it: the
// idle-timer flag and the status bar's orientation. On Linux there is no screen dimming
// to hold off and no status bar; the values are kept so that the harness and tests can
// read what the program asked for, or set what the system would report. Any thread may
// read or set them.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace oskit {

class Application {
public:
    static Application& shared();

    // While set, the system would not dim or lock the screen for want of touches.
    bool isIdleTimerDisabled() const { return m_bIdleTimerDisabled.load(); }
    void setIdleTimerDisabled(bool disabled) { m_bIdleTimerDisabled.store(disabled); }

    // The status bar's interface orientation: 0 unknown, 1 portrait, 2 portrait upside
    // down, 3 landscape right, 4 landscape left. Unknown until set (nothing turns the
    // screen on Linux), so callers fall back to the screen's own bounds.
    int statusBarOrientation() const { return m_nStatusBarOrientation.load(); }
    void setStatusBarOrientation(int orientation) { m_nStatusBarOrientation.store(orientation); }

    // ---- Lifecycle ----
    // The application is active from the start. Nothing on Linux sends it to the
    // background: the harness and tests do, as the system would, and each step posts the
    // system's notification on the calling thread (the main thread) after the state has
    // changed, as UIKit does.
    enum class State { Active, Inactive, Background };
    static constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    State applicationState() const { return m_eState.load(); }
    // Background; posts the did-enter-background notification, after the
    // will-resign-active one (the application then inactive) when it was active.
    void enterBackground();
    // Posts the will-enter-foreground notification; the application is then inactive.
    void enterForeground();
    // Active; posts the did-become-active notification.
    void becomeActive();

    // ---- Opening URLs ----
    // openURL: records the URL (the event log gets it as "openURL", without its query
    // and fragment); nothing is opened on Linux. Always true, as a system that can open http URLs says.
    bool openURL(const std::string& url);
    // canOpenURL: whether some application here would take the URL. Only the web
    // browser is known: http and https URLs are taken; an application's own scheme
    // (such as "vornBox://") has no application behind it on Linux, so it is not.
    bool canOpenURL(const std::string& url) const;
    // The URLs opened so far in this process, oldest first.
    std::vector<std::string> openedURLs() const;

private:
    Application() = default;
    std::atomic<bool> m_bIdleTimerDisabled{false};
    std::atomic<int> m_nStatusBarOrientation{0};
    std::atomic<State> m_eState{State::Active};
    mutable std::mutex m_kLock;
    std::vector<std::string> m_vOpenedURLs;  // guarded by m_kLock
};

}  // namespace oskit
