// The harness's simulation script: what it accepts, what it refuses with which line, and
// the touch events and timing it produces on a run loop.
#include "tarkoBT/SimScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "../oskit/VirtualClock.h"
#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "oskit/Device.h"
#include "oskit/Button.h"
#include "oskit/NotificationCenter.h"
#include "oskit/Window.h"

namespace OMSA_UNITY_ID {

using Command = SimScript::Command;

// The command c as a C; the test fails when it is another.
template <class C>
const C& as(const Command& c) {
    // A static fallback keeps the returned reference valid after a mismatch, so the test can go on
    // and report its other failures. EXPECT is needed because ASSERT cannot be used in a function
    // that returns a value. A bare call such as as<sim::MemoryWarning>(cmds[8]) is therefore a
    // check by itself.
    static const C none{};
    const C* got = std::get_if<C>(&c.action);
    EXPECT_NE(got, nullptr) << "line " << c.line;
    return got != nullptr ? *got : none;
}

// Where the command C stands in SimScript::Action.
template <class C>
size_t kindOf() {
    // The index is read from a variant built with a default C, so the expectations stay right when
    // the alternatives of Action are reordered.
    return SimScript::Action(C{}).index();
}

// A target whose methods call what a test hands it.
struct FakeTarget : SimScript::Target {
    // A test sets only the hooks it cares about. An unset hook without a result makes its call do
    // nothing, an unset one that could refuse counts as accepting, and the three that receive a
    // done callback report false when unset.
    std::function<void(oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&)> onTouches;
    std::function<void()> onMemoryWarning, onFail, onQuit, onSdkInit, onSdkOrientation, onSdkLogout, onSdkSwitchAccount;
    std::function<void(const std::string&, std::function<void()>)> onEval;
    std::function<void(long, std::function<void()>)> onTicks;
    std::function<bool(std::string&)> onPressAlert, onTapToast;
    std::function<void(bool)> onProbe;
    std::function<bool(const std::string&, const std::string&, std::string&)> onSdkSet, onSdkShow, onSdkPush;
    std::function<void(const std::string&)> onSdkToast, onSdkUrl;
    std::function<bool(const std::string&, std::string&)> onSdkRole, onSdkPay, onSdkActivity;
    std::function<void(std::function<void()>)> onSdkIdle;
    std::function<void(const std::string&, const std::string&)> onAlipay;
    // Not owned: a test that plays screen lines points this at its own dispatcher, which has to
    // live until the loop has stopped. It stays null in the tests that touch nothing on a screen.
    oskit::TouchDispatcher* screen = nullptr;

    void touches(oskit::TouchPhase p, const oskit::TouchSet& t, const oskit::TouchEvent& e) override {
        if (onTouches) onTouches(p, t, e);
    }
    void memoryWarning() override { call(onMemoryWarning); }
    void fail() override { call(onFail); }
    void quit() override { call(onQuit); }
    void sdkInit() override { call(onSdkInit); }
    void sdkOrientation() override { call(onSdkOrientation); }
    void sdkLogout() override { call(onSdkLogout); }
    void sdkSwitchAccount() override { call(onSdkSwitchAccount); }
    // The result tells the script whether done was handed on. With a hook set, the hook owns done
    // and must see that it is called, or the script stays at this line; without one, done is
    // dropped and the answer is false. ticks() and sdkIdle() follow the same rule.
    bool eval(const std::string& script, std::function<void()> done) override {
        if (onEval) onEval(script, std::move(done));
        return bool(onEval);
    }
    bool ticks(long n, std::function<void()> done) override {
        if (onTicks) onTicks(n, std::move(done));
        return bool(onTicks);
    }
    bool sdkIdle(std::function<void()> done) override {
        if (onSdkIdle) onSdkIdle(std::move(done));
        return bool(onSdkIdle);
    }
    // A hook that returns false refuses the command and leaves the reason in error, which then
    // shows up on standard error. With no hook the press succeeds and error is not touched.
    // tapToast() and the sdk calls with an error argument work alike.
    bool pressAlert(std::string& error) override { return !onPressAlert || onPressAlert(error); }
    bool tapToast(std::string& error) override { return !onTapToast || onTapToast(error); }
    void probe(bool up) override {
        if (onProbe) onProbe(up);
    }
    bool sdkSet(const std::string& k, const std::string& v, std::string& e) override {
        return !onSdkSet || onSdkSet(k, v, e);
    }
    bool sdkShow(const std::string& n, const std::string& j, std::string& e) override {
        return !onSdkShow || onSdkShow(n, j, e);
    }
    bool sdkPush(const std::string& n, const std::string& j, std::string& e) override {
        return !onSdkPush || onSdkPush(n, j, e);
    }
    void sdkToast(const std::string& text) override {
        if (onSdkToast) onSdkToast(text);
    }
    void sdkUrl(const std::string& url) override {
        if (onSdkUrl) onSdkUrl(url);
    }
    bool sdkRole(const std::string& json, std::string& e) override { return !onSdkRole || onSdkRole(json, e); }
    bool sdkPay(const std::string& json, std::string& e) override { return !onSdkPay || onSdkPay(json, e); }
    bool sdkActivity(const std::string& json, std::string& e) override {
        return !onSdkActivity || onSdkActivity(json, e);
    }
    void alipay(const std::string& status, const std::string& memo) override {
        if (onAlipay) onAlipay(status, memo);
    }
    oskit::TouchDispatcher* dispatcher() override { return screen; }

    // Calling an empty std::function throws std::bad_function_call, so a hook that was not set has
    // to be skipped.
    static void call(const std::function<void()>& fn) {
        if (fn) fn();
    }
};

// Each probe line is one report to the target, up or down as written.
TEST(SimScript, ProbeLinesReachTheTarget) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("probe up\nprobe up\nprobe down\nquit\n", cmds, error)) << error;
    std::vector<bool> reports;
    auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    FakeTarget target;
    target.onProbe = [&reports](bool up) { reports.push_back(up); };
    target.onQuit = [&loop] { loop->stop(); };
    // The script works on the caller's target and not on a copy, so the target is declared first
    // and outlives it. The commands are moved in, which leaves cmds unusable for later checks.
    SimScript sim(std::move(cmds), target);
    // start() is posted so that it runs in a turn of the loop. The quit line at the script's end
    // then stops that loop through the hook above, which lets run() return.
    loop->post([&] { sim.start(loop); });
    loop->run();
    // The second "up" is expected although nothing changed since the first: reports are passed on
    // as written and repeated ones are not merged.
    EXPECT_EQ(reports, (std::vector<bool>{true, true, false}));
}

TEST(SimScript, ParsesEveryCommand) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("# a comment\n"
                                 "wait 0.25\n"
                                 "\n"
                                 "touch down 1:10,20.5 7:-3,4\r\n"
                                 "  touch move 7:5,5\n"
                                 "touch up 1:11,21\n"
                                 "touch cancel 7:6,6\n"
                                 "net none\nnet wifi\nnet wwan\n"
                                 "memory-warning\n"
                                 "eval window.a = \"x y\";  \n"
                                 "snapshot out dir/shot.png\n"
                                 "alerts manual\n"
                                 "alert ok\n"
                                 "alerts auto\n"
                                 "quit\n",
                                 cmds, error))
        << error;
    // The seventeen lines of text hold fifteen commands, because the comment and the blank line
    // yield none. The indented line and the one ending in a carriage return are accepted like the
    // others.
    ASSERT_EQ(cmds.size(), 15u);
    EXPECT_DOUBLE_EQ(as<sim::Wait>(cmds[0]).seconds, 0.25);
    EXPECT_EQ(cmds[0].line, 2);
    const sim::Touch& down = as<sim::Touch>(cmds[1]);
    EXPECT_EQ(down.phase, oskit::TouchPhase::Began);
    ASSERT_EQ(down.touches.size(), 2u);
    EXPECT_EQ(down.touches[0].id, 1);
    EXPECT_DOUBLE_EQ(down.touches[0].y, 20.5);
    EXPECT_EQ(down.touches[1].id, 7);
    EXPECT_DOUBLE_EQ(down.touches[1].x, -3);
    EXPECT_EQ(as<sim::Touch>(cmds[2]).phase, oskit::TouchPhase::Moved);
    EXPECT_EQ(as<sim::Touch>(cmds[3]).phase, oskit::TouchPhase::Ended);
    EXPECT_EQ(as<sim::Touch>(cmds[4]).phase, oskit::TouchPhase::Cancelled);
    EXPECT_EQ(as<sim::Net>(cmds[5]).network, oskit::NetworkStatus::NotReachable);
    EXPECT_EQ(as<sim::Net>(cmds[6]).network, oskit::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(as<sim::Net>(cmds[7]).network, oskit::NetworkStatus::ReachableViaWWAN);
    as<sim::MemoryWarning>(cmds[8]);
    // The script is the rest of the line with its quotes and inner spaces as written, but the two
    // spaces at the end are cut off.
    EXPECT_EQ(as<sim::Eval>(cmds[9]).script, "window.a = \"x y\";");
    // The file name may contain spaces, since it too is the rest of the line and not just the next
    // word.
    EXPECT_EQ(as<sim::Snapshot>(cmds[10]).path, "out dir/shot.png");
    EXPECT_FALSE(as<sim::Alerts>(cmds[11]).hostPresses);
    as<sim::AlertOk>(cmds[12]);
    EXPECT_TRUE(as<sim::Alerts>(cmds[13]).hostPresses);
    as<sim::Quit>(cmds[14]);
}

// The parser finds a command by its first word, and by its second among the commands of
// a word that has several: no two commands may share their words, and a word is told
// apart by a second one for all its commands or for none.
TEST(SimScript, EachCommandHasWordsOfItsOwn) {
    // Collects, for each first word, the second words seen with it. A command that has no second
    // word of its own is entered with "", which is what the last check looks for.
    std::map<std::string, std::set<std::string>> subsOfWord;
    for (const sim::Form& f : SimScript::commandForms()) {
        if (f.word == std::string("motion")) continue;  // one command, two forms
        // insert() reports false when the pair of words is there already, so a duplicate fails
        // here under the name of both words.
        EXPECT_TRUE(subsOfWord[f.word].insert(f.sub).second) << f.word << " " << f.sub;
    }
    for (const auto& [word, subs] : subsOfWord) {
        // A set such as {"", "x"} fails: the parser could not tell whether the word after the
        // first is a second command word or already an argument. A single entry is fine, whether
        // it is empty or not.
        EXPECT_TRUE(subs.size() == 1 || subs.count("") == 0) << word;
    }
}

TEST(SimScript, RefusesABadLineWithItsNumber) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"jump 3", "line 1: unknown command jump 3"},
        {"wait", "line 1: wait takes a number of seconds"},
        {"wait -1", "line 1: wait takes a number of seconds"},
        {"wait 1s", "line 1: wait takes a number of seconds"},
        {"wait nan", "line 1: wait takes a number of seconds"},
        {"\n\ntouch press 1:1,1", "line 3: touch takes down, move, up or cancel"},
        {"touch down", "line 1: touch down needs at least one ID:X,Y"},
        {"touch down 1:2", "line 1: a touch is ID:X,Y, not 1:2"},
        {"touch down -1:2,2", "line 1: a touch is ID:X,Y, not -1:2,2"},
        {"touch down 1:a,2", "line 1: a touch is ID:X,Y, not 1:a,2"},
        {"touch down 1:1,1 1:2,2", "line 1: the touch 1 is named twice"},
        {"touch down 1:1,1\ntouch down 1:1,1", "line 2: the touch 1 is already down"},
        {"touch move 2:1,1", "line 1: the touch 2 is not down"},
        {"touch down 2:1,1\ntouch up 2:1,1\ntouch up 2:1,1", "line 3: the touch 2 is not down"},
        {"touch down 2:1,1\ntouch cancel 2:1,1\ntouch move 2:1,1", "line 3: the touch 2 is not down"},
        {"net 5g", "line 1: net takes none, wifi or wwan"},
        {"probe", "line 1: probe takes up or down"},
        {"probe sideways", "line 1: probe takes up or down"},
        {"memory-warning now", "line 1: unknown command memory-warning now"},
        {"eval", "line 1: eval needs script text"},
        {"ticks", "line 1: ticks takes a whole number from 1 to 100000"},
        {"ticks 0", "line 1: ticks takes a whole number from 1 to 100000"},
        {"ticks 2.5", "line 1: ticks takes a whole number from 1 to 100000"},
        {"ticks 100001", "line 1: ticks takes a whole number from 1 to 100000"},
        {"snapshot", "line 1: snapshot needs a file name"},
        {"quit later", "line 1: unknown command quit later"},
        {"alerts", "line 1: alerts takes auto or manual"},
        {"alerts off", "line 1: alerts takes auto or manual"},
        {"alert", "line 1: alert takes ok"},
        {"alert cancel", "line 1: alert takes ok"},
        {"motion", "line 1: motion takes none, flat or acceleration, gravity, rotation, attitude"},
        {"motion shake 1,2,3", "line 1: motion takes none, flat or acceleration, gravity, rotation, attitude, not shake"},
        {"motion gravity", "line 1: gravity needs X,Y,Z"},
        {"motion gravity 0,-1", "line 1: gravity needs X,Y,Z, not 0,-1"},
        {"motion attitude 1,2,x", "line 1: attitude needs X,Y,Z, not 1,2,x"},
        {"keyboard", "line 1: keyboard takes show H, hide, lang or type LOC LEN TEXT"},
        {"keyboard show", "line 1: keyboard show takes a height in points"},
        {"keyboard show -1", "line 1: keyboard show takes a height in points"},
        {"keyboard hide now", "line 1: keyboard takes show H, hide, lang or type LOC LEN TEXT"},
        {"keyboard lang fr", "line 1: keyboard lang takes en, zh-Hans or emoji"},
        {"keyboard type 1", "line 1: keyboard type takes LOC LEN TEXT, LOC and LEN counts of characters"},
        {"keyboard type -1 0 x", "line 1: keyboard type takes LOC LEN TEXT, LOC and LEN counts of characters"},
    };
    for (const auto& c : cases) {
        std::vector<Command> cmds;
        std::string error;
        EXPECT_FALSE(SimScript::parse(c.text, cmds, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The typed text is the rest of the line after one space, with \n and \\ unescaped.
TEST(SimScript, KeyboardLinesKeepTheirTypedText) {
    // Fields that a command lacks are left at zero or empty in its row and are not compared. The
    // text column holds the typed text for a type line and the language for a lang line.
    const struct {
        const char* line;
        size_t kind;  // the command's place in SimScript::Action
        size_t location, length;
        std::string text;
    } cases[] = {
        {"keyboard type 3 1 a  b", kindOf<sim::KeyboardType>(), 3, 1, "a  b"},
        {"keyboard type 0 0 one\\ntwo\\\\n\\x", kindOf<sim::KeyboardType>(), 0, 0, "one\ntwo\\n\\x"},
        {"keyboard type 2 2", kindOf<sim::KeyboardType>(), 2, 2, ""},
        {"keyboard lang zh-Hans", kindOf<sim::KeyboardLang>(), 0, 0, "zh-Hans"},
        {"keyboard show 216.5", kindOf<sim::KeyboardShow>(), 0, 0, ""},
        {"keyboard hide", kindOf<sim::KeyboardHide>(), 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<Command> cmds;
        std::string error;
        ASSERT_TRUE(SimScript::parse(c.line, cmds, error)) << c.line << ": " << error;
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].action.index(), c.kind) << c.line;
        // get_if gives null for other commands, so each row runs only the checks of its own kind.
        // The index comparison above makes sure that a wrong kind fails instead of skipping them
        // all.
        if (const auto* typed = std::get_if<sim::KeyboardType>(&cmds[0].action)) {
            EXPECT_EQ(typed->location, c.location) << c.line;
            EXPECT_EQ(typed->length, c.length) << c.line;
            EXPECT_EQ(typed->text, c.text) << c.line;
        }
        if (const auto* lang = std::get_if<sim::KeyboardLang>(&cmds[0].action)) {
            EXPECT_EQ(lang->language, c.text) << c.line;
        }
        if (const auto* show = std::get_if<sim::KeyboardShow>(&cmds[0].action)) {
            // The height is fixed here because the table has a single show row; another one would
            // need a column for it.
            EXPECT_DOUBLE_EQ(show->height, 216.5);
        }
    }
}

// One touch callback as the host receives it.
struct Delivered {
    // Phases and positions are copied at the time of the callback. The touch objects are shared
    // and change as the script goes on, so reading them after the run would show only their last
    // state.
    oskit::TouchPhase phase;
    std::vector<std::pair<double, double>> changed;
    std::vector<oskit::TouchPhase> allPhases;
    size_t allCount;
};

TEST(SimScript, RunsInOrderWaitingOnTheLoopAndBuildsEachTouchEvent) {
    // The clock is virtual, so the two seconds of the wait line cost no real time and the times
    // noted below can be compared exactly.
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::create(clock);

    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("eval first\n"
                                 "touch down 1:10,10\n"
                                 "wait 2\n"
                                 "touch down 2:50,60\n"
                                 "touch move 2:51,61\n"
                                 "touch up 1:12,12\n"
                                 "memory-warning\n"
                                 "quit\n"
                                 "eval never\n",
                                 cmds, error))
        << error;

    std::vector<std::string> log;
    std::vector<Delivered> touches;
    std::vector<oskit::Clock::time_point> at;
    FakeTarget target;
    target.onEval = [&](const std::string& s, std::function<void()> done) {
        log.push_back("eval " + s);
        at.push_back(clock->now());
        // The answer is posted and not given at once, as a script that finishes later would do.
        // The first touch may follow only after this turn, which the order in the log confirms.
        loop->post(std::move(done));
    };
    target.onMemoryWarning = [&] { log.push_back("memory-warning"); };
    target.onQuit = [&] {
        log.push_back("quit");
        loop->stop();
    };
    std::vector<std::shared_ptr<oskit::Touch>> seen;
    target.onTouches = [&](oskit::TouchPhase phase, const oskit::TouchSet& changed, const oskit::TouchEvent& event) {
        // allTouches lists every finger known to the event, while changed holds just those that
        // this line of the script names.
        Delivered d{phase, {}, {}, event.allTouches.size()};
        for (const auto& t : changed) d.changed.emplace_back(t->x(), t->y());
        for (const auto& t : event.allTouches) d.allPhases.push_back(t->phase());
        touches.push_back(d);
        log.push_back("touch");
        at.push_back(clock->now());
        // Keeps the objects themselves, one for each changed touch: index 0 is finger 1 going
        // down, 1 and 2 are finger 2 going down and moving, and 3 is finger 1 being lifted.
        for (const auto& t : changed) seen.push_back(t);
    };

    SimScript sim(std::move(cmds), target);
    const oskit::Clock::time_point t0 = clock->now();
    loop->post([&] { sim.start(loop); });
    loop->run();

    // "eval never" is missing because nothing after quit is carried out, and the script still
    // counts as finished.
    EXPECT_EQ(log, (std::vector<std::string>{"eval first", "touch", "touch", "touch", "touch", "memory-warning", "quit"}));
    EXPECT_TRUE(sim.finished());
    ASSERT_EQ(touches.size(), 4u);
    // One time for the eval and one for each of the four touches. So at[1] is the first touch,
    // before the wait, and at[2] is the second finger, exactly two seconds later.
    ASSERT_EQ(at.size(), 5u);
    EXPECT_EQ(at[1], t0);
    EXPECT_EQ(at[2] - t0, std::chrono::seconds(2));

    using P = oskit::TouchPhase;
    // The second finger goes down while the first stays.
    EXPECT_EQ(touches[1].phase, P::Began);
    EXPECT_EQ(touches[1].changed, (std::vector<std::pair<double, double>>{{50, 60}}));
    // The changed touch is listed first and the resting one after it, not by number: finger 2
    // leads here with Began, while finger 1 leads in touches[3] with Ended.
    EXPECT_EQ(touches[1].allPhases, (std::vector<P>{P::Began, P::Stationary}));
    EXPECT_EQ(touches[2].allPhases, (std::vector<P>{P::Moved, P::Stationary}));
    // The lifted finger is the same touch object that went down.
    EXPECT_EQ(touches[3].phase, P::Ended);
    EXPECT_EQ(touches[3].allPhases, (std::vector<P>{P::Ended, P::Stationary}));
    // The same pointer is expected, so a host can follow a finger by the identity of its object
    // from going down to being lifted.
    EXPECT_EQ(seen[3], seen[0]);
    EXPECT_EQ(touches[3].changed, (std::vector<std::pair<double, double>>{{12, 12}}));
}

// A ticks line holds the script back until the target says the frame loop has ticked
// that often; the next command runs only then.
TEST(SimScript, TicksWaitForTheTargetBeforeTheNextCommand) {
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("ticks 3\neval after\nquit\n", cmds, error)) << error;
    EXPECT_EQ(as<sim::Ticks>(cmds[0]).n, 3);

    std::vector<std::string> log;
    // Holds the script's done callback until the posted turn calls it, and so stands for a frame
    // loop that still has ticks to run.
    std::function<void()> ticked;
    FakeTarget target;
    target.onTicks = [&](long n, std::function<void()> done) {
        log.push_back("ticks " + std::to_string(n));
        ticked = std::move(done);
        // The frame loop ticks later, in a turn of its own.
        loop->post([&] {
            log.push_back("ticked");
            ticked();
        });
    };
    target.onEval = [&](const std::string& s, std::function<void()> done) {
        log.push_back("eval " + s);
        loop->post(std::move(done));
    };
    target.onQuit = [&] { loop->stop(); };
    SimScript sim(std::move(cmds), target);
    loop->post([&] { sim.start(loop); });
    loop->run();
    // "ticked" has to stand before "eval after". If the script went on without waiting for done,
    // the eval could be logged first. The quit line leaves no entry because its hook only stops
    // the loop.
    EXPECT_EQ(log, (std::vector<std::string>{"ticks 3", "ticked", "eval after"}));
}

// Each motion line carries the whole reading: the parts it names over what the lines
// before it gave; running it sets the simulated device.
TEST(SimScript, MotionLinesSetTheSimulatedDevice) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("motion gravity 0,-1,0 attitude 1.5,0,-0.5\n"
                                 "motion rotation 3,2,1\n"
                                 "motion none\n"
                                 "motion acceleration 0.5,0,0\n"
                                 "motion flat\n",
                                 cmds, error))
        << error;
    // One row for each motion line, in order. The second line names only rotation, so gravity and
    // attitude stay from the first. "none" makes the device unavailable but keeps the reading, so
    // the acceleration line after it brings the device back with the old values. "flat" clears
    // everything.
    struct Want {
        bool available;
        double gravityY, pitch, yaw, rotationX, accelerationX;
    } want[] = {
        {true, -1, 1.5, -0.5, 0, 0},
        {true, -1, 1.5, -0.5, 3, 0},
        {false, -1, 1.5, -0.5, 3, 0},
        {true, -1, 1.5, -0.5, 3, 0.5},
        {true, 0, 0, 0, 0, 0},
    };
    ASSERT_EQ(cmds.size(), std::size(want));

    auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    FakeTarget target;
    // The hook captures the variable and not the loop it holds now, so it stops whichever loop the
    // rows below have put there.
    target.onQuit = [&] { loop->stop(); };
    oskit::MotionManager manager;
    manager.startDeviceMotionUpdates(oskit::AttitudeReferenceFrame::XTrueNorthZVertical);
    for (size_t i = 0; i < cmds.size(); ++i) {
        const Command& c = cmds[i];
        const sim::Motion& motion = as<sim::Motion>(c);
        EXPECT_EQ(motion.available, want[i].available) << "line " << c.line;
        EXPECT_EQ(motion.reading.gravity.y, want[i].gravityY) << "line " << c.line;
        // The first line sets gravity to 0,-1,0 and the next three keep it, so z is 0 there. Only
        // the flat row has y at 0, and a device lying flat has its gravity along z, at -1.
        EXPECT_EQ(motion.reading.gravity.z, want[i].gravityY == 0 ? -1 : 0) << "line " << c.line;
        EXPECT_EQ(motion.reading.attitude.pitch, want[i].pitch) << "line " << c.line;
        EXPECT_EQ(motion.reading.attitude.yaw, want[i].yaw) << "line " << c.line;
        EXPECT_EQ(motion.reading.rotationRate.x, want[i].rotationX) << "line " << c.line;
        EXPECT_EQ(motion.reading.userAcceleration.x, want[i].accelerationX) << "line " << c.line;

        // Played alone, the line leaves the simulated device as it says.
        SimScript one({c, Command{}}, target);  // the second is a quit
        // Each row gets a fresh loop, because the quit that ends a row has stopped the one before.
        loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
        loop->post([&] { one.start(loop); });
        loop->run();
        // The manager was created outside the loop over the rows and still follows each line,
        // since the simulated motion belongs to the class and not to one manager.
        EXPECT_EQ(manager.isDeviceMotionAvailable(), want[i].available) << "line " << c.line;
        EXPECT_EQ(oskit::MotionManager::simulatedMotion().rotationRate.x, want[i].rotationX) << "line " << c.line;
    }
    // The simulated motion is shared by the whole process, so without this the flat device would
    // still be there for the tests that run after this one.
    oskit::MotionManager::resetSimulation();
}

// The system's lines: what each accepts and refuses.
TEST(SimScript, SystemLinesParseAndRefuseWithTheirReason) {
    const struct {
        std::string text;
        std::string error;  // empty: accepted
    } cases[] = {
        {"rotate 0", ""},
        {"rotate 4", ""},
        {"rotate 6", ""},
        {"rotate 7", "line 1: rotate takes an orientation from 0 to 6"},
        {"rotate", "line 1: rotate takes an orientation from 0 to 6"},
        {"rotate 1 2", "line 1: rotate takes an orientation from 0 to 6"},
        {"statusbar 4", ""},
        {"statusbar 5", "line 1: statusbar takes an orientation from 0 to 4"},
        {"app background", ""},
        {"app foreground", ""},
        {"app active", ""},
        {"app suspend", "line 1: app takes background, foreground or active"},
        {"interrupt begin", ""},
        {"interrupt end", ""},
        {"interrupt", "line 1: interrupt takes begin or end"},
        {"audio-session fail-ambient", ""},
        {"audio-session fail", "line 1: audio-session takes fail-ambient"},
        {"alert-dismiss", ""},
        {"alert-dismiss now", "line 1: unknown command alert-dismiss now"},
        {"toast-tap", ""},
        {"toast-tap 2", "line 1: unknown command toast-tap 2"},
    };
    for (const auto& c : cases) {
        std::vector<Command> cmds;
        std::string error;
        // A row is accepted exactly when its error is empty. The next check then also demands that
        // a successful parse leaves the message empty, as error is new for each row.
        EXPECT_EQ(SimScript::parse(c.text, cmds, error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Played, they act as the system would: the device turns, the status bar, the
// application's state and the audio session change and their notifications go out in
// order; the alert and toast lines press and tap through the target.
TEST(SimScript, SystemLinesActOnTheDeviceTheApplicationAndTheAudioSession) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("rotate 3\n"
                                 "statusbar 4\n"
                                 "app background\n"
                                 "interrupt begin\n"
                                 "audio-session fail-ambient\n"
                                 "app foreground\n"
                                 "alert-dismiss\n"
                                 "toast-tap\n"
                                 "interrupt end\n"
                                 "app active\n"
                                 "quit\n",
                                 cmds, error))
        << error;
    // No line of this script waits, so the loop runs on its default clock.
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::create();
    std::vector<std::string> pressed;
    std::vector<std::string> seen;  // the state at each press
    FakeTarget target;
    target.onPressAlert = [&](std::string&) {
        pressed.push_back("alert");
        // The state is written down at the moment of the press, since the lines after it change it
        // again. "3 4 inactive" shows that rotate 3 and statusbar 4 have taken effect, and that
        // the application has come to the foreground but is not active before "app active".
        seen.push_back(std::to_string(oskit::Device::current().orientation()) + " " +
                       std::to_string(oskit::Application::shared().statusBarOrientation()) + " " +
                       (oskit::Application::shared().applicationState() == oskit::Application::State::Inactive
                            ? "inactive"
                            : "other"));
        return true;
    };
    target.onTapToast = [&](std::string&) {
        pressed.push_back("toast");
        return true;
    };
    target.onQuit = [&] { loop->stop(); };
    // The centre is shared and keeps what earlier tests posted, so it is emptied first; otherwise
    // the exact list of names below could not match.
    oskit::NotificationCenter::defaultCenter().clearPostedNotifications();
    SimScript sim(std::move(cmds), target);
    loop->post([&] { sim.start(loop); });
    loop->run();

    EXPECT_EQ(pressed, (std::vector<std::string>{"alert", "toast"}));
    EXPECT_EQ(seen, std::vector<std::string>{"3 4 inactive"});
    std::string refusal;
    // The fail-ambient line changes nothing visible while the script runs. It shows only when the
    // ambient category is asked for, which must fail with a reason.
    EXPECT_FALSE(oskit::AudioSession::shared().setCategory(oskit::AudioSession::kCategoryAmbient, &refusal));
    EXPECT_EQ(refusal, "the audio session refuses the category AVAudioSessionCategoryAmbient");
    std::vector<std::string> names;
    std::vector<double> types;
    for (const oskit::Notification& n : oskit::NotificationCenter::defaultCenter().postedNotifications()) {
        names.push_back(n.name);
        // Only the two interruption notifications carry this key. Their values come out as 1 for
        // the begin line and 0 for the end line, which tells the two apart although they share a
        // name.
        if (auto type = n.userInfo.find(oskit::AudioSession::kInterruptionTypeKey); type != n.userInfo.end()) {
            types.push_back(type->second);
        }
    }
    // "app background" posts two notifications, first that the application resigns and then that
    // it is in the background. The status bar and audio-session lines add none, so eleven lines
    // give seven names.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "UIDeviceOrientationDidChangeNotification", "UIApplicationWillResignActiveNotification",
                         "UIApplicationDidEnterBackgroundNotification",
                         "AVAudioSessionInterruptionNotification", "UIApplicationWillEnterForegroundNotification",
                         "AVAudioSessionInterruptionNotification", "UIApplicationDidBecomeActiveNotification"}));
    EXPECT_EQ(types, (std::vector<double>{1, 0}));

    // The device, the application and the audio session are shared objects. They are put back by
    // hand so that the tests after this one start from their usual state.
    oskit::Device::current().setOrientation(0);
    oskit::Application::shared().setStatusBarOrientation(0);
    oskit::AudioSession::shared().reset();
}

// The store lines script the local store: the next payment's outcome and whether the
// device may pay.
TEST(SimScript, StoreLinesScriptTheStore) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("store next failed\nstore next deferred\nstore next purchased\n"
                                 "store can-pay no\n",
                                 cmds, error))
        << error;
    ASSERT_EQ(cmds.size(), 4u);
    using Outcome = oskit::PaymentQueue::Outcome;
    EXPECT_EQ(as<sim::StoreNext>(cmds[0]).outcome, Outcome::Failed);
    EXPECT_EQ(as<sim::StoreNext>(cmds[1]).outcome, Outcome::Deferred);
    EXPECT_EQ(as<sim::StoreNext>(cmds[2]).outcome, Outcome::Purchased);
    EXPECT_FALSE(as<sim::StoreCanPay>(cmds[3]).canPay);

    // A bad second or third word gets the message of its own command, while a surplus word, as in
    // "store can-pay yes please", gets the usage of the whole store word.
    const struct {
        std::string text;
        std::string error;
    } bad[] = {
        {"store", "line 1: store takes next purchased|failed|deferred or can-pay yes|no"},
        {"store next", "line 1: store next takes purchased, failed or deferred"},
        {"store next refunded", "line 1: store next takes purchased, failed or deferred"},
        {"store can-pay maybe", "line 1: store can-pay takes yes or no"},
        {"store can-pay yes please", "line 1: store takes next purchased|failed|deferred or can-pay yes|no"},
    };
    for (const auto& c : bad) {
        std::vector<Command> none;
        EXPECT_FALSE(SimScript::parse(c.text, none, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    // Played on a loop, "store can-pay" changes what the store answers.
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::create();
    // The part above only parses. This one plays a line too, because the parsed value alone would
    // not show that it reaches the store.
    FakeTarget target;
    target.onQuit = [&] { loop->stop(); };
    std::vector<Command> played;
    ASSERT_TRUE(SimScript::parse("store can-pay no\nquit\n", played, error)) << error;
    SimScript sim(std::move(played), target);
    loop->post([&] { sim.start(loop); });
    loop->run();
    EXPECT_FALSE(oskit::PaymentQueue::canMakePayments());
    // The setting is static, so it is restored here for the tests that follow.
    oskit::PaymentQueue::setCanMakePayments(true);
}

// What a screen line names: its target, table, file, URL or typed text.
std::string screenTarget(const Command& c) {
    return std::visit(
        [](const auto& a) -> std::string {
            using C = std::decay_t<decltype(a)>;
            // This covers each command that has a member named target, whatever its type, so a new
            // one of that kind needs no line here. A command that matches none of these checks
            // yields an empty string.
            if constexpr (requires { a.target; }) return a.target;
            if constexpr (std::is_same_v<C, sim::Row>) return a.table;
            if constexpr (std::is_same_v<C, sim::Dump>) return a.path;
            if constexpr (std::is_same_v<C, sim::WebviewLink>) return a.url;
            if constexpr (std::is_same_v<C, sim::WebviewType>) return a.text;
            return "";
        },
        c.action);
}

TEST(SimScript, ScreenLinesParseAndRefuseWithTheirReason) {
    // The target may contain spaces, so the last word decides: "drag Pay now 10,0" splits into
    // "Pay now" and the offset. Press and release are checked against the lines before, so holding
    // x twice or releasing it without a press is refused while parsing. After expect-refusal the
    // parsed command is the one that follows it.
    const struct {
        std::string text;
        std::string error;  // empty: accepted
        std::string target;
    } cases[] = {
        {"tap payBtn", "", "payBtn"},
        {"tap Pay now", "", "Pay now"},
        {"tap", "line 1: tap needs a target", ""},
        {"drag QDLHelperBtn -40,12.5", "", "QDLHelperBtn"},
        {"drag Pay now 10,0", "", "Pay now"},
        {"drag QDLHelperBtn 10", "line 1: drag takes a target and DX,DY", ""},
        {"press deleteButton", "", "deleteButton"},
        {"press Pay now\nrelease Pay now outside", "", "Pay now"},
        {"press", "line 1: press needs a target", ""},
        {"press x\npress x", "line 2: press x: it is held already", ""},
        {"release x inside", "line 1: release x: it was not pressed", ""},
        {"press x\nrelease x sideways", "line 2: release takes a target and inside or outside", ""},
        {"row orders 3", "", "orders"},
        {"row orders -1", "line 1: row takes a table and a row number from 0", ""},
        {"row orders 1e216", "line 1: row takes a table and a row number from 0", ""},
        {"row orders", "line 1: row takes a table and a row number from 0", ""},
        {"dump /tmp/x.json", "", "/tmp/x.json"},
        {"advance 60", "", ""},
        {"advance -1", "line 1: advance takes a number of seconds from 0 to 1000000", ""},
        {"webview link http://127.0.0.1/a", "", "http://127.0.0.1/a"},
        {"webview open http://127.0.0.1/a", "line 1: webview takes link URL, type TEXT or idle", ""},
        {"webview type a b\\n\\b\\\\\\x", "", "a b\n\b\\\\x"},
        {"webview type", "line 1: webview takes link URL, type TEXT or idle", ""},
        {"webview idle", "", ""},
        {"webview idle now", "line 1: webview takes link URL, type TEXT or idle", ""},
        {"expect-refusal tap payBtn", "", "payBtn"},
        {"expect-refusal  row orders 3", "", "orders"},
        {"expect-refusal wait 1", "line 1: expect-refusal: wait is never refused", ""},
        {"expect-refusal keyboard show 200", "line 1: expect-refusal: keyboard is never refused", ""},
        {"expect-refusal", "line 1: unknown command expect-refusal", ""},
    };
    for (const auto& c : cases) {
        std::vector<Command> cmds;
        std::string error;
        EXPECT_EQ(SimScript::parse(c.text, cmds, error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // Only the first command is looked at, so for a press with its release it is the press
        // that has to name the target. at() throws if the parser gave no command, where an index
        // would read past the end.
        if (c.error.empty() && !c.target.empty()) {
            EXPECT_EQ(screenTarget(cmds.at(0)), c.target) << c.text;
        }
    }
}

// A 320 x 480 screen whose window shows one button, payBtn, with its taps counted, and
// the dispatcher the screen lines send their touches through.
struct PayScreen {
    // The members below are initialised in their declared order before this body runs, so root,
    // window and pay already exist here.
    PayScreen() {
        oskit::Screen::main().setSize(320, 480);
        window->addSubview(root);
        window->makeKeyAndVisible();
        pay->setAccessibilityIdentifier("payBtn");
        // The action keeps a pointer to this object, so a PayScreen must stay where it was built
        // and must not be copied.
        pay->addTouchUpInsideAction([this](oskit::Button&) { ++paid; });
        root->addSubview(pay);
    }
    std::shared_ptr<oskit::View> root = std::make_shared<oskit::View>(oskit::Rect{0, 0, 320, 480});
    std::shared_ptr<oskit::Window> window = oskit::Window::create({0, 0, 320, 480});
    std::shared_ptr<oskit::Button> pay = std::make_shared<oskit::Button>(oskit::Rect{10, 10, 100, 40});
    int paid = 0;
    // The dispatcher is built on *root, so root has to be declared before it. Reordering these
    // members would hand it a view that does not exist yet.
    oskit::TouchDispatcher dispatcher{*root, nullptr};
};

// Played on a loop whose clock jumps: a tap reaches the button through the dispatcher, a
// refused one says why, advance fires a repeating timer at each tick, and dump writes the
// windows.
TEST(SimScript, ScreenLinesTapAdvanceAndDump) {
    PayScreen screen;

    const std::string dumpPath = ::testing::TempDir() + "/simscript-dump.json";
    std::vector<Command> cmds;
    std::string error;
    // The refused tap stands between two that succeed in order to show that an expected refusal
    // does not stop the script: the advance, the dump and the quit after it still have to run.
    ASSERT_TRUE(SimScript::parse("tap payBtn\nexpect-refusal tap nowhere\nadvance 60\ndump " + dumpPath + "\nquit\n", cmds, error))
        << error;
    auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    int ticks = 0;
    // Repeats every two seconds on the loop's clock, so "advance 60" must fire it 60 / 2 = 30
    // times, the one due at second 60 included.
    auto every2s = loop->addTimer(std::chrono::seconds(2), true, [&](oskit::Timer&) { ++ticks; });
    FakeTarget target;
    target.screen = &screen.dispatcher;
    target.onQuit = [&loop] { loop->stop(); };
    SimScript sim(std::move(cmds), target);
    loop->post([&] { sim.start(loop); });
    ::testing::internal::CaptureStderr();
    loop->run();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen.paid, 1);
    EXPECT_NE(said.find("tarkoBT: --sim line 2: tap nowhere refused: missing"), std::string::npos) << said;
    EXPECT_EQ(ticks, 30);
    std::ifstream in(dumpPath);
    // With exceptions switched off, a missing or broken file gives a discarded value, which is no
    // object, and the check below fails in place of a throw.
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(dump.is_object());
    // The path goes from the last window listed to its root, then to the view that fills the
    // screen, and then to the button in it.
    EXPECT_EQ(dump["windows"].back()["root"]["children"][0]["children"][0]["id"], "payBtn");
    std::remove(dumpPath.c_str());
    // The timer repeats and its action refers to the local ticks, so it is ended before the test
    // returns.
    every2s->invalidate();
}

// A refused command ends the script there and tells the target, unless its line expects
// the refusal; a line that expects one and is carried out ends it too. The line that ends
// it says the comment right above it.
TEST(SimScript, ARefusalEndsTheScriptUnlessItIsExpected) {
    PayScreen screen;
    const struct {
        const char* script;
        bool fails;
        int paid;
        const char* said;  // a line of standard error
    } cases[] = {
        {"tap nowhere\ntap payBtn\nquit\n", true, 0,
         "tarkoBT: --sim line 1: tap nowhere refused: missing\n"
         "tarkoBT: --sim line 1: a refused command ends the run (status 2); expect-refusal before it says the "
         "refusal is expected\n"},
        {"tap payBtn\nalert ok\ntap payBtn\nquit\n", true, 1, "tarkoBT: --sim line 2: no alert on screen"},
        {"expect-refusal tap nowhere\nexpect-refusal alert ok\ntap payBtn\nquit\n", false, 1,
         "tarkoBT: --sim line 2: no alert on screen"},
        {"expect-refusal tap payBtn\ntap payBtn\nquit\n", true, 1,
         "tarkoBT: --sim line 1: the command was expected to be refused and was carried out\n"},
        // The line that ends the run says the comment right above it, not one a blank line
        // or a command parts from it.
        {"# Paid once.\n\n# The game shows\n#its pay button.\ntap nowhere\n", true, 0,
         "tarkoBT: --sim line 5: tap nowhere refused: missing\n"
         "tarkoBT: --sim line 5: the script says: The game shows its pay button.\n"
         "tarkoBT: --sim line 5: a refused command ends the run"},
        {"# Paid once.\ntap payBtn\nexpect-refusal tap payBtn\n", true, 2,
         "tarkoBT: --sim line 3: the command was expected to be refused and was carried out\n"},
    };
    for (const auto& c : cases) {
        // The same screen serves all rows, so the count starts again for each one.
        screen.paid = 0;
        std::vector<Command> cmds;
        std::string error;
        ASSERT_TRUE(SimScript::parse(c.script, cmds, error)) << error;
        auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
        bool failed = false;
        FakeTarget target;
        target.screen = &screen.dispatcher;
        // Refuses each alert press with a reason, which gives the rows a refusal that does not
        // come from the screen.
        target.onPressAlert = [](std::string& why) {
            why = "no alert on screen to press OK on";
            return false;
        };
        target.onQuit = [&loop] { loop->stop(); };
        // A script that fails does not reach its quit line, so this hook has to stop the loop as
        // well, or run() would have nothing to end it.
        target.onFail = [&] {
            failed = true;
            loop->stop();
        };
        SimScript sim(std::move(cmds), target);
        loop->post([&] { sim.start(loop); });
        ::testing::internal::CaptureStderr();
        loop->run();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(failed, c.fails) << c.script << said;
        EXPECT_EQ(screen.paid, c.paid) << c.script;
        // A script that ended at a refusal counts as finished too, so finished() alone does not
        // tell success from failure.
        EXPECT_TRUE(sim.finished()) << c.script;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.script << said;
        // Only the row with its comment right above the refused line may quote the script. In the
        // last row a tap stands between the comment and the failing line, so nothing may be quoted
        // there.
        if (std::string(c.said).find("the script says") == std::string::npos) {
            EXPECT_EQ(said.find("the script says"), std::string::npos) << c.script << said;
        }
    }
}

// The SDK lines reach their target with the rest of the line as written; a device idfa
// line sets the advertising identifier.
TEST(SimScript, SdkAndDeviceLines) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(SimScript::parse("sdk init\nsdk set userName  a b \nsdk show TCUpdateView {\"updateUrl\": \"u\"}\n"
                                 "expect-refusal sdk show Other\nsdk push TCSuWebVC {\"url\": \"u\"}\nsdk toast  hello there \n"
                                 "sdk role {\"roleId\": \"r\"}\nsdk url  a://b c \nsdk orientation\nsdk logout\n"
                                 "sdk pay {\"money\": \"6\"}\nsdk activity {\"entryId\": \"7\"}\nsdk idle\nalipay 6001  user  cancelled \nalipay 9000\n"
                                 "sdk switch-account\ndevice idfa 6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9\nquit\n",
                                 cmds, error))
        << error;
    // Most bad sdk lines are answered with this one usage text. Only show and push with a wrong
    // last part have a message of their own, because there the name was readable and just the JSON
    // was not.
    const std::string sdkUsage =
        "line 1: sdk takes init, set KEY VALUE, show NAME [JSON], push NAME [JSON], toast TEXT, role JSON, url URL, "
        "orientation, logout, login, pay JSON, activity JSON, idle or switch-account";
    const struct {
        std::string text;
        std::string error;
    } bad[] = {
        {"sdk", sdkUsage},
        {"sdk init now", sdkUsage},
        {"sdk set userName", sdkUsage},
        {"sdk show", sdkUsage},
        {"sdk show X [1]", "line 1: sdk show takes a JSON object after the screen's name"},
        {"sdk push X 2", "line 1: sdk push takes a JSON object after the screen's name"},
        {"sdk push", sdkUsage},
        {"sdk toast", sdkUsage},
        {"sdk role [1]", sdkUsage},
        {"sdk role", sdkUsage},
        {"sdk url", sdkUsage},
        {"sdk logout now", sdkUsage},
        {"sdk orientation now", sdkUsage},
        {"sdk pay", sdkUsage},
        {"sdk pay [1]", sdkUsage},
        {"sdk activity", sdkUsage},
        {"sdk activity [1]", sdkUsage},
        {"sdk idle now", sdkUsage},
        {"sdk switch-account now", sdkUsage},
        {"alipay", "line 1: alipay takes STATUS [MEMO]"},
        {"device idfa", "line 1: device idfa takes a UUID (8-4-4-4-12 hexadecimal digits) or off"},
        {"device idfa 1234", "line 1: device idfa takes a UUID (8-4-4-4-12 hexadecimal digits) or off"},
        {"device imei x", "line 1: device takes idfa UUID|off"},
    };
    for (const auto& c : bad) {
        std::vector<Command> none;
        EXPECT_FALSE(SimScript::parse(c.text, none, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    std::vector<std::string> calls;
    auto loop = oskit::RunLoop::create(std::make_shared<oskit::test::VirtualClock>());
    FakeTarget target;
    target.onSdkInit = [&] { calls.push_back("init"); };
    // The value arrives without the spaces around it: "userName  a b " gives the key userName and
    // the value "a b".
    target.onSdkSet = [&](const std::string& key, const std::string& value, std::string&) {
        calls.push_back("set " + key + "=" + value);
        return true;
    };
    target.onSdkShow = [&](const std::string& name, const std::string& json, std::string& why) {
        calls.push_back("show " + name + " " + json);
        why = "no such screen";
        // Only TCUpdateView is known here, so "sdk show Other" is refused. Its line expects that;
        // without the refusal the script would end there and the calls after it would be missing.
        // The reason set above matters only when this is false.
        return name == "TCUpdateView";
    };
    target.onSdkPush = [&](const std::string& name, const std::string& json, std::string&) {
        calls.push_back("push " + name + " " + json);
        return true;
    };
    target.onSdkToast = [&](const std::string& text) { calls.push_back("toast " + text); };
    target.onSdkRole = [&](const std::string& json, std::string&) {
        calls.push_back("role " + json);
        return true;
    };
    target.onSdkUrl = [&](const std::string& url) { calls.push_back("url " + url); };
    target.onSdkOrientation = [&] { calls.push_back("orientation"); };
    target.onSdkLogout = [&] { calls.push_back("logout"); };
    target.onSdkPay = [&](const std::string& json, std::string&) {
        calls.push_back("pay " + json);
        return true;
    };
    target.onSdkActivity = [&](const std::string& json, std::string&) {
        calls.push_back("activity " + json);
        return true;
    };
    // The next line waits for done.
    target.onSdkIdle = [&](std::function<void()> done) {
        // done is called in a later turn, after "answered" is logged. Since "answered" must stand
        // before the first alipay entry, a script that did not wait would fail the comparison
        // below. The inner function keeps its own copy of done, as the parameter is gone by then.
        calls.push_back("idle");
        loop->post([&calls, done] {
            calls.push_back("answered");
            done();
        });
    };
    // The first word is the status and the rest is the memo, whose inner double space stays: "6001
    // user  cancelled " gives "6001|user  cancelled". Without a memo an empty string is passed,
    // hence "9000|".
    target.onAlipay = [&](const std::string& status, const std::string& memo) {
        calls.push_back("alipay " + status + "|" + memo);
    };
    target.onSdkSwitchAccount = [&] { calls.push_back("switch-account"); };
    target.onQuit = [&loop] { loop->stop(); };
    SimScript sim(std::move(cmds), target);
    loop->post([&] { sim.start(loop); });
    loop->run();
    // "show Other " ends in a space because a line without JSON passes on an empty string. The
    // JSON texts are compared as they were written, so they are not parsed and printed anew on
    // their way to the target. The idfa line leaves no entry, as it acts on the device and not on
    // the target.
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "set userName=a b", "show TCUpdateView {\"updateUrl\": \"u\"}",
                                               "show Other ", "push TCSuWebVC {\"url\": \"u\"}",
                                               "toast hello there", "role {\"roleId\": \"r\"}", "url a://b c",
                                               "orientation", "logout", "pay {\"money\": \"6\"}",
                                               "activity {\"entryId\": \"7\"}", "idle",
                                               "answered", "alipay 6001|user  cancelled", "alipay 9000|",
                                               "switch-account"}));
    EXPECT_TRUE(oskit::AdvertisingIdentifier::shared().isAdvertisingTrackingEnabled());
    // The script gives the identifier in lower case and it is read back in upper case.
    EXPECT_EQ(oskit::AdvertisingIdentifier::shared().advertisingIdentifier(), "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
    // The identifier is shared by the whole process, so tracking is switched off again for the
    // tests that follow.
    oskit::AdvertisingIdentifier::shared().disableTracking();
}

}  // namespace OMSA_UNITY_ID
