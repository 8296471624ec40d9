#pragma once
// The harness's simulation script (tarkoBT --sim FILE): one command a line, run in order
// on the main run loop, each in a turn of the loop of its own after what the one before
// it posted to that loop. The commands are declared in SimCommands.h, one struct each;
// blank lines and lines starting with '#' are skipped.
//
// A command that is refused as it runs (a tap on a view that is not there, an alert ok
// with no alert, an SDK screen of no such name, a snapshot not written: each says why in
// a line "tarkoBT: --sim line N: ...") ends the script there, and the run with status 2
// (Target::fail), unless its line begins with "expect-refusal ": then the refusal is
// what the line checks, and the script goes on; were the command carried out, the run
// ends as a refusal does. Only the commands that can be refused (those that say when in
// kRefusedWhen) take the word. A line that ends the run also says the comment right
// above it, where the script tells what the line needs ("the script says: ...").
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "oskit/RunLoop.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "tarkoBT/SimCommands.h"

class SimScript {
public:
    // The word before a command whose refusal is expected.
    static constexpr const char* kExpectRefusal = "expect-refusal";
    using TouchPoint = sim::TouchPoint;
    // Every command, in the order --help and docs/harness.md list them.
    using Action =
        std::variant<sim::Wait, sim::Ticks, sim::Eval, sim::Snapshot, sim::Quit, sim::Touch, sim::Net, sim::Probe,
                     sim::MemoryWarning, sim::Motion, sim::Alerts, sim::AlertOk, sim::AlertDismiss, sim::ToastTap,
                     sim::Rotate, sim::StatusBar, sim::App, sim::Interrupt, sim::AudioSessionFailAmbient,
                     sim::KeyboardShow, sim::KeyboardHide, sim::KeyboardLang, sim::KeyboardType, sim::StoreNext,
                     sim::StoreCanPay, sim::Tap, sim::Drag, sim::Press, sim::Release, sim::Row, sim::Dump, sim::Advance,
                     sim::WebviewLink, sim::WebviewType, sim::WebviewIdle, sim::SdkInit, sim::SdkSet, sim::SdkShow,
                     sim::SdkPush, sim::SdkToast, sim::SdkRole, sim::SdkUrl, sim::SdkOrientation, sim::SdkLogout,
                     sim::SdkLogin, sim::SdkPay, sim::SdkActivity, sim::SdkIdle, sim::SdkSwitchAccount, sim::Alipay,
                     sim::Photos, sim::DeviceIdfa>;
    // One line of the script.
    struct Command {
        int line = 0;
        bool refusalExpected = false;  // the line began with expect-refusal
        Action action = sim::Quit{};
        // The comment right above the line (the '#' lines just before it, without the
        // '#'s, joined by spaces): said with the line when it ends the run.
        std::string comment;
    };
    // Every form of every command, in order.
    static std::vector<sim::Form> commandForms();
    // A command that can be refused: its first form and when it is refused.
    struct Refusable {
        sim::Form form;
        const char* when;
    };
    // Every command that can be refused, in order.
    static std::vector<Refusable> refusableCommands();
    // The command list of tarkoBT --help: a form a line, its help beside it.
    static std::string help();

    // What the commands act on: the program implements it. A method left as it is here
    // does nothing and accepts, and a command that would wait for it goes on at once.
    class Target {
    public:
        virtual ~Target() = default;
        // One touch event: the touches that changed (in the phase given) and the event
        // with every touch on the screen.
        virtual void touches(oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {}
        virtual void memoryWarning() {}
        // Runs the script text; done is to be called once, on the loop, when it has run
        // (or could not be run), behind what it posted to the loop. False: no script
        // runs here, and done is not called.
        virtual bool eval(const std::string& script, std::function<void()> done) { return false; }
        // done is to be called once, on the loop, after the script's frame loop has
        // ticked n more times (a frame drawn by the script after the commands before
        // this one is then on the screen). False: no frames tick here.
        virtual bool ticks(long n, std::function<void()> done) { return false; }
        // False, with the reason, when the file cannot be written.
        virtual bool snapshot(const std::string& path, std::string& error) { return true; }
        // A command was refused (or not refused where the script expected it), after its
        // line: the script ends there.
        virtual void fail() {}
        virtual void alerts(bool hostPresses) {}
        // False, with the reason, when no alert is on screen.
        virtual bool pressAlert(std::string& error) { return true; }
        // False, with the reason, when no toast is on screen.
        virtual bool tapToast(std::string& error) { return true; }
        virtual void quit() {}
        // The SDK's probe host is reported reachable or not.
        virtual void probe(bool up) {}
        // The platform SDK's harness commands; false, with the reason, when the key or
        // screen is unknown or its value does not fit.
        virtual void sdkInit() {}
        virtual bool sdkSet(const std::string& key, const std::string& value, std::string& error) { return true; }
        virtual bool sdkShow(const std::string& name, const std::string& json, std::string& error) { return true; }
        // An SDK screen pushed onto the navigation of the newest SDK screen's window.
        virtual bool sdkPush(const std::string& name, const std::string& json, std::string& error) { return true; }
        // The SDK's toast with the text on the overlays' window.
        virtual void sdkToast(const std::string& text) {}
        virtual bool sdkRole(const std::string& json, std::string& error) { return true; }
        virtual void sdkUrl(const std::string& url) {}
        virtual void sdkOrientation() {}
        virtual void sdkLogout() {}
        virtual void sdkLogin() {}
        virtual bool sdkPay(const std::string& json, std::string& error) { return true; }
        // The facade opens its activity page for the JSON's entryId, entryType, showScreen.
        virtual bool sdkActivity(const std::string& json, std::string& error) { return true; }
        // done is to be called once, on the loop, when the SDK's requests are answered.
        // False: no SDK runs here, and done is not called.
        virtual bool sdkIdle(std::function<void()> done) { return false; }
        virtual void alipay(const std::string& status, const std::string& memo) {}
        // The game asks the game SDK's facade to switch the player's account.
        virtual void sdkSwitchAccount() {}
        // Where the screen commands (tap, drag, row) send their touches; without one
        // they are refused.
        virtual oskit::TouchDispatcher* dispatcher() { return nullptr; }
    };

    // Parses the whole text; false with "line N: reason" in error at the first bad line.
    // Touches are checked in order: a finger goes down once and is moved, lifted or
    // cancelled only while down.
    static bool parse(const std::string& text, std::vector<Command>& commands, std::string& error);
    // Reads and parses a file; false with the reason in error ("cannot read PATH: why"
    // or "PATH line N: why").
    static bool load(const std::string& path, std::vector<Command>& commands, std::string& error);

    // The target outlives the script.
    SimScript(std::vector<Command> commands, Target& target);
    ~SimScript();
    SimScript(const SimScript&) = delete;
    SimScript& operator=(const SimScript&) = delete;

    // Runs the commands on loop, the first one now (from inside the loop's run).
    // Loop thread only.
    void start(const std::shared_ptr<oskit::RunLoop>& loop);
    // Every command has run.
    bool finished() const { return m_nNext >= m_vCommands.size(); }

private:
    friend class SimStep;
    void runFrom(size_t index);

    const std::vector<Command> m_vCommands;
    Target& m_kTarget;
    std::weak_ptr<oskit::RunLoop> m_pLoop;
    std::shared_ptr<oskit::Timer> m_pWaitTimer;
    size_t m_nNext = 0;
    // Lives as long as the script: a done of an eval that comes later does nothing.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
    // The fingers that are down, in the order they went down.
    std::vector<std::pair<int, std::shared_ptr<oskit::Touch>>> m_vDown;
    // The fingers pressed on targets and not released yet, by target.
    std::map<std::string, oskit::ScreenDriver::Held> m_kHeld;
};

// What a command is handed as it runs: the target, the loop and the script's fingers.
// The next command runs in the next turn of the loop, unless the command holds it back
// or was refused where the line expected no refusal.
class SimStep {
public:
    SimStep(SimScript& script, const SimScript::Command& command, oskit::RunLoop& loop)
        : target(script.m_kTarget), loop(loop), m_kScript(script), m_kCommand(command), m_nNext(script.m_nNext) {}

    SimScript::Target& target;
    oskit::RunLoop& loop;
    // The fingers that are down, in the order they went down.
    std::vector<std::pair<int, std::shared_ptr<oskit::Touch>>>& down() { return m_kScript.m_vDown; }
    // The fingers pressed on targets and not released yet, by target.
    std::map<std::string, oskit::ScreenDriver::Held>& held() { return m_kScript.m_kHeld; }

    // The command could not do its work: the reason on standard error; the script goes
    // on only if the refusal was expected.
    void refuse(const std::string& why);
    // Refuses the command with the reason act gives when act returns false.
    template <class Act>
    void refuseUnless(Act&& act) {
        std::string why;
        if (!act(why)) refuse(why);
    }
    bool refused() const { return m_bRefused; }
    // Runs the script on from the next command, unless the script has gone by then.
    std::function<void()> resume() const;
    // The next command waits for resume() to be called, not for the loop's next turn.
    void holdNext() { m_bHeld = true; }
    bool nextHeld() const { return m_bHeld; }
    // The next command runs after delay (a wait).
    void resumeAfter(oskit::Clock::duration delay);
    // No command runs after this one.
    void end();

private:
    SimScript& m_kScript;
    const SimScript::Command& m_kCommand;
    const size_t m_nNext;
    bool m_bRefused = false;
    bool m_bHeld = false;
};
