#pragma once
// The harness's simulation script (tarkoBT --sim FILE): one command a line, run in order
// on the main run loop, each in a turn of the loop of its own after what the one before
// it posted to that loop:
//   wait S                            the next command runs S seconds later
//   touch down|move|up|cancel ID:X,Y ...
//                                     one platform touch event: the touches that went
//                                     down, moved, went up or were cancelled, with the
//                                     harness's own touch ids and positions in points;
//                                     the fingers that stay down take part unchanged
//   net none|wifi|wwan                the simulated network changes
//   probe up|down                     the SDK's probe host is reported reachable or
//                                     not (each line one report)
//   memory-warning                    the system warns of low memory
//   motion none|flat                  the simulated device has no motion sensors, or
//                                     has them and lies flat and still (the default)
//   motion PART X,Y,Z ...             the device has motion sensors and its reading
//                                     changes in the parts named, each with three
//                                     numbers: acceleration (user acceleration, g),
//                                     gravity (g), rotation (rate, radians per second),
//                                     attitude (pitch,roll,yaw, radians); the other
//                                     parts keep what the lines before gave them
//   eval JS                           the script text runs on the script thread; the
//                                     next command waits until it has run and the
//                                     main loop has run what it posted there
//   snapshot FILE.png                 what the screen shows is written as a PNG; the
//                                     name ends in .png. One that cannot be written
//                                     ends the script (Target::fail)
//   alerts auto|manual                the host presses "OK" on every alert itself (the
//                                     harness's default), or leaves them on screen
//   alert ok                          "OK" is pressed on the alert on screen
//   alert-dismiss                     the same
//   toast-tap                         the newest toast on screen is tapped (a touch
//                                     goes down and up at its centre)
//   rotate D                          the device turns to orientation D: 1 portrait,
//                                     2 upside down, 3 and 4 landscape (0 unknown,
//                                     5 face up, 6 face down)
//   statusbar O                       the status bar's orientation becomes O (0 to 4)
//   app background|foreground|active  the application goes to the background, comes
//                                     back to the foreground (inactive), becomes active
//   interrupt begin|end               the audio session's interruption begins or ends
//   audio-session fail-ambient        from now on the audio session refuses the
//                                     ambient category
//   keyboard show H                   the keyboard comes up (or changes), H points high
//   keyboard hide                     the keyboard goes away
//   keyboard lang en|zh-Hans|emoji    the keyboard's language
//   keyboard type LOC LEN TEXT        the user replaces LEN UTF-16 units at LOC of the
//                                     first responder's text by TEXT: the rest of the
//                                     line after one space, "\n" a line break and "\\"
//                                     a backslash; no text deletes. Nothing happens
//                                     while no text view is the first responder; a
//                                     range outside its text is reported
//   store next purchased|failed|deferred
//                                     the store's outcome of the next payment (later
//                                     ones are purchased)
//   store can-pay yes|no              whether the device may pay
//   sdk init                          the platform SDK starts (its start-up request)
//   sdk set KEY VALUE                 a property of the SDK's settings store, as a login
//                                     leaves it (userName, passWord, loginStyle,
//                                     xiaohao_id, iosWapBoxUrl, ...); VALUE is the rest of
//                                     the line
//   sdk show NAME [JSON]              the SDK screen NAME alone on an SDK window of its
//                                     own, JSON (an object) giving its inputs
//   sdk role JSON                     the game reports its role (keys roleId, roleName,
//                                     roleLevel, zoneId, zoneName, attach)
//   sdk url URL                       another application opens this one with URL
//   sdk orientation                   the SDK is asked for the supported orientations
//   sdk logout                        the game logs the player out of the platform
//   sdk pay JSON                      the game opens the platform cashier for an order
//                                     (keys roleid, money, serverid, productName,
//                                     productDesc, attach)
//   sdk activity JSON                 the game SDK facade opens its activity page on the
//                                     game's window (keys entryId, entryType, showScreen)
//   sdk idle                          the next command runs once every SDK request sent
//                                     so far, and any its reply sent in turn, has been
//                                     answered and its callbacks have run
//   alipay STATUS [MEMO]              the Alipay app returns to this one with its result
//                                     (resultStatus STATUS, memo MEMO: the rest of the line)
//   device idfa UUID|off              advertising tracking on with that identifier, or off
//   tap TARGET                        a finger goes down and up at the centre of the
//                                     frontmost view on screen that TARGET names: its
//                                     identifier (a view without one: its class name),
//                                     @N (the view tagged N) or the text it shows (a
//                                     label's, a button's title). A target missing,
//                                     hidden, disabled or covered is refused with
//                                     "tap TARGET refused: missing|hidden|disabled|covered"
//   drag TARGET DX,DY                 a finger goes down at the target's centre, moves
//                                     by DX,DY points in steps and is lifted
//   press TARGET                      a finger goes down at the target's centre and
//                                     stays down (a held button)
//   release TARGET inside|outside     the finger pressed on TARGET is lifted where it
//                                     went down, or moved 100 points beside the target
//                                     and lifted there; a release without its press,
//                                     or a second press of a held target, is a bad line
//   row TABLE N                       row N (from 0, all sections in order) of the
//                                     table TABLE names is scrolled into view and tapped
//   dump FILE.json                    what the windows show, back to front, as JSON
//   advance S                         the main loop's clock jumps S seconds: every
//                                     timer due by then fires at its own time, in order
//                                     (the display refresh is not replayed)
//   webview link URL                  the frontmost web view navigates to URL as a
//                                     tapped link would
//   webview idle                      the next command runs once no web view has a
//                                     page load in flight
//   quit                              the program ends (the harness lets the script
//                                     thread run what it was handed first)
// Blank lines and lines starting with '#' are skipped.
//
// A command that is refused as it runs (a tap on a view that is not there, an alert ok
// with no alert, an SDK screen of no such name, a snapshot not written: each says why in
// a line "tarkoBT: --sim line N: ...") ends the script there, and the run with status 2
// (Target::fail), unless its line begins with "expect-refusal ": then the refusal is
// what the line checks, and the script goes on; were the command carried out, the run
// ends as a refusal does. Only the commands that can be refused take the word (tap, drag,
// press, release, row, dump, advance, webview link, snapshot, alert ok, alert-dismiss,
// toast-tap, keyboard type, sdk set, show, push, role, pay, activity).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "oskit/MotionManager.h"
#include "oskit/Reachability.h"
#include "oskit/RunLoop.h"
#include "oskit/ScreenDriver.h"
#include "oskit/StoreKit.h"
#include "oskit/Touch.h"
#include "oskit/TouchDispatcher.h"

class SimScript {
public:
    // The word before a command whose refusal is expected.
    static constexpr const char* kExpectRefusal = "expect-refusal";
    struct TouchPoint {
        int id = 0;  // the harness's touch id: one finger from down to up or cancel
        double x = 0;
        double y = 0;
    };
    struct Command {
        enum Kind {
            WAIT, TOUCH, NET, MEMORY_WARNING, EVAL, SNAPSHOT, QUIT, MOTION, ALERTS, ALERT_OK,
            TOAST_TAP, ROTATE, STATUS_BAR, APP, INTERRUPT, AUDIO_SESSION, KEYBOARD, STORE_NEXT, STORE_CAN_PAY,
            TICKS, PROBE, SCREEN, SDK_INIT, SDK_SET, SDK_SHOW, SDK_PUSH, SDK_TOAST, SDK_ROLE, SDK_URL,
            SDK_ORIENTATION, SDK_LOGOUT, SDK_LOGIN, SDK_PAY, SDK_IDLE, ALIPAY, DEVICE_IDFA, PHOTOS,
            SDK_SWITCH_ACCOUNT, SDK_ACTIVITY, WEBVIEW_IDLE
        };
        enum ScreenAction { TAP, DRAG, ROW, DUMP, ADVANCE, WEBVIEW_LINK, PRESS, RELEASE };
        enum AppStep { BACKGROUND, FOREGROUND, ACTIVE };
        enum KeyboardAction { SHOW, HIDE, LANG, TYPE };
        Kind kind = QUIT;
        int line = 0;
        double seconds = 0;                                       // WAIT
        long ticks = 0;                                           // TICKS
        oskit::TouchPhase phase = oskit::TouchPhase::Began;       // TOUCH
        std::vector<TouchPoint> touches;                          // TOUCH
        oskit::NetworkStatus network = oskit::NetworkStatus::NotReachable;  // NET
        std::string text;                                         // EVAL: script, SNAPSHOT: path,
                                                                  // KEYBOARD: language, typed text
        KeyboardAction keyboard = SHOW;                           // KEYBOARD
        double height = 0;                                        // KEYBOARD show
        size_t location = 0;                                      // KEYBOARD type
        size_t length = 0;                                        // KEYBOARD type
        bool motionAvailable = true;                              // MOTION
        bool hostPressesAlerts = true;                            // ALERTS
        int orientation = 0;                                      // ROTATE, STATUS_BAR
        AppStep app = ACTIVE;                                     // APP
        bool interruptionBegins = true;                           // INTERRUPT
        oskit::DeviceMotion motion;                               // MOTION: the whole reading
        oskit::PaymentQueue::Outcome storeOutcome = oskit::PaymentQueue::Outcome::Purchased;  // STORE_NEXT
        bool canPay = true;                                       // STORE_CAN_PAY
        bool photosAllowed = true;                                // PHOTOS
        bool probeUp = false;                                     // PROBE
        std::string name;                                         // SDK_SET: key, SDK_SHOW/PUSH: screen,
                                                                  // SDK_TOAST: text, ALIPAY: status,
                                                                  // DEVICE_IDFA: UUID ("" for off)
        std::string value;                                        // SDK_SET: value, SDK_SHOW/PUSH and
                                                                  // SDK_ROLE, SDK_PAY, SDK_ACTIVITY:
                                                                  // JSON, SDK_URL:
                                                                  // URL, ALIPAY: memo
        ScreenAction screen = TAP;                                // SCREEN: text is the target,
                                                                  // file, or URL; seconds ADVANCE
        double dx = 0, dy = 0;                                    // SCREEN drag
        size_t row = 0;                                           // SCREEN row
        bool inside = true;                                       // SCREEN release
        bool refusalExpected = false;                             // the line began with expect-refusal
    };

    // What the commands act on.
    struct Target {
        // One touch event: the touches that changed (in the phase given) and the event
        // with every touch on the screen.
        std::function<void(oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&)> touches;
        std::function<void()> memoryWarning;
        // Runs the script text; done is to be called once, on the loop, when it has run
        // (or could not be run), behind what it posted to the loop.
        std::function<void(const std::string& script, std::function<void()> done)> eval;
        // done is to be called once, on the loop, after the script's frame loop has
        // ticked n more times (a frame drawn by the script after the commands before
        // this one is then on the screen).
        std::function<void(long n, std::function<void()> done)> ticks;
        // False, with the reason, when the file cannot be written.
        std::function<bool(const std::string& path, std::string& error)> snapshot;
        // A command was refused (or not refused where the script expected it), after its
        // line: the script ends there.
        std::function<void()> fail;
        std::function<void(bool hostPresses)> alerts;
        // False, with the reason, when no alert is on screen.
        std::function<bool(std::string& error)> pressAlert;
        // False, with the reason, when no toast is on screen.
        std::function<bool(std::string& error)> tapToast;
        std::function<void()> quit;
        // The SDK's probe host is reported reachable or not.
        std::function<void(bool up)> probe;
        // The platform SDK's harness commands; false, with the reason, when the key or
        // screen is unknown or its value does not fit.
        std::function<void()> sdkInit;
        std::function<bool(const std::string& key, const std::string& value, std::string& error)> sdkSet;
        std::function<bool(const std::string& name, const std::string& json, std::string& error)> sdkShow;
        // An SDK screen pushed onto the navigation of the newest SDK screen's window.
        std::function<bool(const std::string& name, const std::string& json, std::string& error)> sdkPush;
        // The SDK's toast with the text on the overlays' window.
        std::function<void(const std::string& text)> sdkToast;
        std::function<bool(const std::string& json, std::string& error)> sdkRole;
        std::function<void(const std::string& url)> sdkUrl;
        std::function<void()> sdkOrientation;
        std::function<void()> sdkLogout;
        std::function<void()> sdkLogin;
        std::function<bool(const std::string& json, std::string& error)> sdkPay;
        // The facade opens its activity page for the JSON's entryId, entryType, showScreen.
        std::function<bool(const std::string& json, std::string& error)> sdkActivity;
        // done is to be called once, on the loop, when the SDK's requests are answered.
        std::function<void(std::function<void()> done)> sdkIdle;
        std::function<void(const std::string& status, const std::string& memo)> alipay;
        // The game asks the game SDK's facade to switch the player's account.
        std::function<void()> sdkSwitchAccount;
        // Where the screen commands (tap, drag, row) send their touches; without one
        // they are refused.
        oskit::TouchDispatcher* dispatcher = nullptr;
    };

    // Parses the whole text; false with "line N: reason" in error at the first bad line.
    // Touches are checked in order: a finger goes down once and is moved, lifted or
    // cancelled only while down.
    static bool parse(const std::string& text, std::vector<Command>& commands, std::string& error);
    // Reads and parses a file; false with the reason in error ("cannot read PATH: why"
    // or "PATH line N: why").
    static bool load(const std::string& path, std::vector<Command>& commands, std::string& error);

    SimScript(std::vector<Command> commands, Target target);
    ~SimScript();
    SimScript(const SimScript&) = delete;
    SimScript& operator=(const SimScript&) = delete;

    // Runs the commands on loop, the first one now (from inside the loop's run).
    // Loop thread only.
    void start(const std::shared_ptr<oskit::RunLoop>& loop);
    // Every command has run.
    bool finished() const { return m_nNext >= m_vCommands.size(); }

private:
    void runFrom(size_t index);
    void runTouch(const Command& c);
    void runKeyboard(const Command& c);
    // tap, drag, press, release, row, dump, advance and webview link.
    static bool parseScreen(const std::string& word, const std::string& rest, Command& c, std::string& why);
    void runScreen(const Command& c, oskit::RunLoop& loop);
    // The command c could not do its work: the reason on standard error; the script
    // goes on only if the refusal was expected.
    void refuse(const Command& c, const std::string& why);

    const std::vector<Command> m_vCommands;
    const Target m_kTarget;
    std::weak_ptr<oskit::RunLoop> m_pLoop;
    std::shared_ptr<oskit::Timer> m_pWaitTimer;
    size_t m_nNext = 0;
    bool m_bRefused = false;  // the command running now was refused
    // Lives as long as the script: a done of an eval that comes later does nothing.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
    // The fingers that are down, in the order they went down.
    std::vector<std::pair<int, std::shared_ptr<oskit::Touch>>> m_vDown;
    // The fingers pressed on targets and not released yet, by target.
    std::map<std::string, oskit::ScreenDriver::Held> m_kHeld;
};
