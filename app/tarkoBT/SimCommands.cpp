// Each simulation command's reader and what it does as it runs, in the order of
// SimScript::Action. A reader returns false with the reason in why for a bad line, and
// false with why empty for a line that is no command of its form (the parser then says
// what the word takes, or that the command is unknown).
#include "tarkoBT/SimCommands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "oskit/Device.h"
#include "oskit/JsonText.h"
#include "oskit/Keyboard.h"
#include "oskit/PhotoAlbum.h"
#include "oskit/ScreenDriver.h"
#include "oskit/WebView.h"
#include "tarkoBT/SimScript.h"

namespace sim {

// Strips spaces, tabs and carriage returns from both ends, so a line ending in CR LF reads the
// same as one ending in LF. White space inside the text stays.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    // Text of nothing but white space ends here. Going on with b as npos would make substr throw.
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

namespace {

// The result is false whatever the text, so a reader can set its reason and fail in one return, or
// write "check || failWith(...)" and have the reason set just when the check fails.
bool failWith(std::string& why, const std::string& text) {
    why = text;
    return false;
}

// The whole text is one finite number.
bool toNumber(const std::string& s, double& out) {
    // strtod reads nothing from an empty text, yet its end pointer would then equal the end of the
    // text, and the test below would take it as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // Three ways to fail: characters left over ("5s" stops at the s), a value out of range
    // (errno), and the words "inf" and "nan", which strtod accepts. The out parameter keeps its
    // old value in all of them.
    if (end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Digits only, at most nine.
bool toCount(const std::string& s, size_t& out) {
    // Nine digits give at most 999999999, which fits a 32-bit long and int, so neither atol here
    // nor the cast of a touch's ID in parseTouch can overflow. A sign, a point or a space is
    // refused too.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = static_cast<size_t>(std::atol(s.c_str()));
    return true;
}

// "ID:X,Y"
bool parseTouch(const std::string& token, TouchPoint& p) {
    const size_t colon = token.find(':');
    // The search for the comma starts at the colon, so in "1,2:3" the comma before the colon does
    // not count and the token is refused.
    const size_t comma = token.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return false;
    size_t id = 0;
    if (!toCount(token.substr(0, colon), id)) return false;
    p.id = static_cast<int>(id);
    // For "2:10,20" the colon is at 1 and the comma at 4: the ID is "2", X is the two characters
    // from 2, "10", and Y is the rest, "20". A second comma would stay in Y and make toNumber
    // refuse it.
    return toNumber(token.substr(colon + 1, comma - colon - 1), p.x) && toNumber(token.substr(comma + 1), p.y);
}

// "X,Y,Z"
bool parseTriple(const std::string& token, double& a, double& b, double& c) {
    const size_t first = token.find(',');
    const size_t second = first == std::string::npos ? first : token.find(',', first + 1);
    if (second == std::string::npos) return false;
    // For "0,1,-2.5" the commas are at 1 and 3, which gives "0", "1" and "-2.5". An empty part, as
    // in "0,,1", or a fourth number fails in toNumber.
    return toNumber(token.substr(0, first), a) && toNumber(token.substr(first + 1, second - first - 1), b) &&
           toNumber(token.substr(second + 1), c);
}

// The parts of a "motion PART X,Y,Z ..." line, applied to the reading so far.
bool parseMotion(const std::string& rest, oskit::DeviceMotion& motion, std::string& why) {
    // Works through pairs of a part's name and its triple. A part named here replaces the one in
    // motion, and the others keep what earlier lines gave them. When a part is named twice, the
    // later triple wins.
    std::istringstream args(rest);
    std::string part, values;
    bool any = false;
    while (args >> part) {
        if (!(args >> values)) return failWith(why, part + " needs X,Y,Z");
        double a = 0, b = 0, c = 0;
        // The triple is checked before the part's name, so a line wrong in both is reported for
        // its numbers.
        if (!parseTriple(values, a, b, c)) return failWith(why, part + " needs X,Y,Z, not " + values);
        if (part == "acceleration") {
            motion.userAcceleration = {a, b, c};
        } else if (part == "gravity") {
            motion.gravity = {a, b, c};
        } else if (part == "rotation") {
            motion.rotationRate = {a, b, c};
        } else if (part == "attitude") {
            motion.attitude = {a, b, c};
        } else {
            return failWith(why, "motion takes none, flat or acceleration, gravity, rotation, attitude, not " + part);
        }
        any = true;
    }
    // Reached without a pair when the line had no words after "motion". The reason set here makes
    // the reader report it itself.
    if (!any) why = "motion takes none, flat or acceleration, gravity, rotation, attitude";
    return any;
}

// Typed text as a line gives it: "\n" is a line break, "\\" a backslash and, where keys
// are typed (backspace), "\b" Backspace; a backslash before anything else stays.
std::string unescapedTyping(const std::string& raw, bool backspace) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        // A backslash that ends the text gets '\0' as its next character, which matches no escape,
        // so it is kept as typed.
        const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
        if (raw[i] == '\\' && (next == 'n' || next == '\\' || (backspace && next == 'b'))) {
            text.push_back(next == 'n' ? '\n' : next == 'b' ? '\b' : '\\');
            // Skips the second character of the pair, so that it cannot start an escape of its
            // own: two backslashes followed by n become one backslash and the letter n, not a line
            // break.
            ++i;
        } else {
            text.push_back(raw[i]);
        }
    }
    return text;
}

// TEXT up to its last space or tab, trimmed, and the word after it.
void splitLast(const std::string& args, std::string& text, std::string& last) {
    // "Buy now inside" gives the text "Buy now" and the last word "inside". Without a space both
    // come back empty, even if there was one word, so callers detect the missing part by an empty
    // text.
    const size_t space = args.find_last_of(" \t");
    text = space == std::string::npos ? std::string() : trim(args.substr(0, space));
    last = space == std::string::npos ? std::string() : args.substr(space + 1);
}

// NAME and what follows it, trimmed; false when nothing follows.
bool splitFirst(const std::string& args, std::string& name, std::string& rest) {
    const size_t gap = args.find_first_of(" \t");
    // Without a gap, substr takes the whole text as the name. Callers whose second part is
    // optional ignore the result and look at the name alone.
    name = args.substr(0, gap);
    rest = gap == std::string::npos ? std::string() : trim(args.substr(gap));
    return gap != std::string::npos;
}

// One word; false when more follow.
bool oneWord(const std::string& args, std::string& word) {
    std::istringstream in(args);
    std::string extra;
    in >> word;
    // No word at all also counts as true and leaves the word as the caller set it. The store and
    // idfa readers start from an empty string, so a missing word gets their own message, while a
    // surplus word returns false with no reason.
    return !(in >> extra);
}

// Arrays, numbers and plain strings are valid JSON but fail here, since the root must be an
// object.
bool isObject(const std::string& json) { return oskit::parseJson(json).is_object(); }

// The arguments as one text: false when there are none.
bool takeText(const Words& w, std::string& text) {
    text = w.args;
    return !text.empty();
}

// The arguments as a JSON object: false when they are not one.
bool takeObject(const Words& w, std::string& json) {
    json = w.args;
    return isObject(json);
}

oskit::Clock::duration toDuration(double seconds) {
    // The cast cuts off towards zero whatever is finer than the clock's tick. Callers have refused
    // negative seconds before.
    return std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(seconds));
}

// A screen command's touches on the target through the screen driver; "WHAT refused: why"
// when the driver refuses, naming the views when the target names several and the view
// in front when it is covered.
template <class Act>
void onScreen(SimStep& step, const std::string& what, const std::string& target, Act&& act) {
    // The driver is built on the dispatcher by reference, so a target without one has to be
    // refused before that.
    if (step.target.dispatcher() == nullptr) return step.refuse("no screen to touch");
    oskit::ScreenDriver driver(*step.target.dispatcher());
    const oskit::ScreenDriver::Refusal refusal = act(driver);
    if (refusal == oskit::ScreenDriver::Refusal::None) return;
    std::string why = what + " refused: " + oskit::ScreenDriver::refusalName(refusal);
    if (refusal == oskit::ScreenDriver::Refusal::Ambiguous) {
        // The target is looked up a second time here, after the refusal, just to describe what it
        // matched.
        why += ": " + oskit::ScreenDriver::describe(driver.find(target));
    } else if (refusal == oskit::ScreenDriver::Refusal::Covered) {
        // The description can be empty, and then the message ends at the refusal's name, without a
        // dangling " by ".
        if (const std::string cover = oskit::ScreenDriver::describe(driver.find(target)); !cover.empty()) {
            why += " by " + cover;
        }
    }
    step.refuse(why);
}

// Shared by "alert ok" and "alert dismiss", which differ in wording and do the same thing as they
// run.
void pressAlert(SimStep& step) {
    step.refuseUnless([&](std::string& why) { return step.target.pressAlert(why); });
}

}  // namespace

bool Wait::read(const Words& w, ParseState&, std::string& why) {
    // The number goes straight into the field, and the sign is tested after it has parsed. A wait
    // of 0 is allowed.
    if (!toNumber(w.args, seconds) || seconds < 0) return failWith(why, "wait takes a number of seconds");
    return true;
}
void Wait::run(SimStep& step) const { step.resumeAfter(toDuration(seconds)); }

bool Ticks::read(const Words& w, ParseState&, std::string& why) {
    double count = 0;
    // The order of the tests matters: the range is settled before the cast to long, so the cast is
    // in range. The last test finds fractions: 2.5 becomes 2, which is not equal to 2.5. "1e3"
    // passes as 1000.
    if (!toNumber(w.args, count) || count < 1 || count > 100000 ||
        count != static_cast<double>(static_cast<long>(count)))
        return failWith(why, "ticks takes a whole number from 1 to 100000");
    n = static_cast<long>(count);
    return true;
}
void Ticks::run(SimStep& step) const {
    // The target gets the callback that resumes the script. When it answers false, nothing is held
    // and the clock is left as it is.
    if (!step.target.ticks(n, step.resume())) return;
    // The frames come from the display link, which runs on the main loop's time.
    step.loop.clock().setHeld(false);
    // Without this the script would go on to its next step while the frames are still being
    // counted.
    step.holdNext();
}

bool Eval::read(const Words& w, ParseState&, std::string& why) {
    return takeText(w, script) || failWith(why, "eval needs script text");
}
void Eval::run(SimStep& step) const {
    // The script is held just when the target answers true, which leaves the callback to resume
    // it. On false the next step follows without waiting.
    if (step.target.eval(script, step.resume())) step.holdNext();
}

bool Snapshot::read(const Words& w, ParseState&, std::string& why) {
    if (w.args.empty()) return failWith(why, "snapshot needs a file name");
    // The length test comes first, since size() - 4 would wrap round for a shorter name. It also
    // refuses a bare ".png" with nothing before it. The comparison heeds case, so "a.PNG" is
    // refused.
    if (w.args.size() <= 4 || w.args.compare(w.args.size() - 4, 4, ".png") != 0) {
        return failWith(why, "snapshot writes a PNG: its file name ends in .png, not " + w.args);
    }
    path = w.args;
    return true;
}
void Snapshot::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.snapshot(path, why); });
}

bool Quit::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void Quit::run(SimStep& step) const {
    step.end();
    step.target.quit();
}

// Touches are checked in order: a finger goes down once and is moved, lifted or
// cancelled only while down.
bool Touch::read(const Words& w, ParseState& state, std::string& why) {
    std::istringstream args(w.args);
    std::string action, token;
    args >> action;
    if (action == "down") {
        phase = oskit::TouchPhase::Began;
    } else if (action == "move") {
        phase = oskit::TouchPhase::Moved;
    } else if (action == "up") {
        phase = oskit::TouchPhase::Ended;
    } else if (action == "cancel") {
        phase = oskit::TouchPhase::Cancelled;
    } else {
        return failWith(why, "touch takes down, move, up or cancel");
    }
    // The fingers of this line so far. state.down changes after the whole line has passed, so it
    // would not notice "down 1:0,0 1:5,5" naming the same finger twice.
    std::set<int> seen;
    while (args >> token) {
        TouchPoint p;
        if (!parseTouch(token, p)) return failWith(why, "a touch is ID:X,Y, not " + token);
        const std::string named = "the touch " + std::to_string(p.id);
        if (!seen.insert(p.id).second) return failWith(why, named + " is named twice");
        const bool isDown = state.down.count(p.id) != 0;
        if (phase == oskit::TouchPhase::Began && isDown) return failWith(why, named + " is already down");
        if (phase != oskit::TouchPhase::Began && !isDown) return failWith(why, named + " is not down");
        touches.push_back(p);
    }
    if (touches.empty()) return failWith(why, "touch " + action + " needs at least one ID:X,Y");
    // Updated in a second pass, so a line refused halfway leaves the set of fingers as it was. A
    // move changes nothing here, since its fingers stay down.
    for (const TouchPoint& p : touches) {
        if (phase == oskit::TouchPhase::Began) state.down.insert(p.id);
        if (phase == oskit::TouchPhase::Ended || phase == oskit::TouchPhase::Cancelled) state.down.erase(p.id);
    }
    return true;
}
void Touch::run(SimStep& step) const {
    // The fingers on the screen as pairs of ID and touch object, kept between steps. It mirrors at
    // run time what state.down tracked while reading.
    auto& down = step.down();
    oskit::TouchSet changed;
    for (const TouchPoint& p : touches) {
        std::shared_ptr<oskit::Touch> touch;
        if (phase == oskit::TouchPhase::Began) {
            // One touch object stands for the finger from down to up. Later moves change this same
            // object, so a receiver can recognise the finger by its pointer.
            touch = std::make_shared<oskit::Touch>(p.x, p.y);
            down.emplace_back(p.id, touch);
        } else {
            for (auto& [id, t] : down) {
                if (id == p.id) touch = t;
            }
            if (!touch) continue;  // the reader lets no such line through
            touch->moveTo(p.x, p.y, phase);
        }
        changed.push_back(touch);
    }
    // The event holds every finger on the screen: the changed ones first, then those
    // that stayed where they were.
    oskit::TouchEvent event;
    event.allTouches = changed;
    // With fingers 1 and 2 down, "touch up 1:5,5" gives changed = {1} and allTouches = {1 ended, 2
    // stationary}. Touches are compared by pointer, not by position.
    for (auto& [id, t] : down) {
        if (std::find(changed.begin(), changed.end(), t) != changed.end()) continue;
        t->setPhase(oskit::TouchPhase::Stationary);
        event.allTouches.push_back(t);
    }
    step.target.touches(phase, changed, event);
    // Lifted fingers leave the list after the event has been delivered. The IDs are then free, and
    // a later "down" with the same ID gets a new touch object.
    if (phase == oskit::TouchPhase::Ended || phase == oskit::TouchPhase::Cancelled) {
        std::erase_if(
            down, [&](const auto& d) { return std::find(changed.begin(), changed.end(), d.second) != changed.end(); });
    }
}

bool Net::read(const Words& w, ParseState&, std::string& why) {
    if (w.args == "none") {
        network = oskit::NetworkStatus::NotReachable;
    } else if (w.args == "wifi") {
        network = oskit::NetworkStatus::ReachableViaWiFi;
    } else if (w.args == "wwan") {
        network = oskit::NetworkStatus::ReachableViaWWAN;
    } else {
        return failWith(why, "net takes none, wifi or wwan");
    }
    return true;
}
void Net::run(SimStep&) const { oskit::Reachability::setNetwork(network); }

bool Probe::read(const Words& w, ParseState&, std::string& why) {
    if (w.args != "up" && w.args != "down") return failWith(why, "probe takes up or down");
    up = w.args == "up";
    return true;
}
void Probe::run(SimStep& step) const { step.target.probe(up); }

bool MemoryWarning::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void MemoryWarning::run(SimStep& step) const { step.target.memoryWarning(); }

// state.motion gathers the reading over the lines: "gravity 0,0,-1" followed by "rotation 1,0,0"
// leaves the second command with both. "flat" starts again from a default reading, and "none"
// leaves the gathered one alone for later lines.
bool Motion::read(const Words& w, ParseState& state, std::string& why) {
    if (w.args == "none") {
        available = false;
    } else if (w.args == "flat") {
        state.motion = oskit::DeviceMotion{};
    } else if (!parseMotion(w.args, state.motion, why)) {
        return false;
    }
    // A copy, so this command keeps the reading as it stood at its own line, whatever later lines
    // do to the state.
    reading = state.motion;
    return true;
}
void Motion::run(SimStep&) const {
    oskit::MotionManager::setSimulatedAvailable(available);
    oskit::MotionManager::setSimulatedMotion(reading);
}

bool Alerts::read(const Words& w, ParseState&, std::string& why) {
    // Both words are checked before the flag is set, so a misspelt "auto" is refused rather than
    // taken as manual.
    if (w.args != "auto" && w.args != "manual") return failWith(why, "alerts takes auto or manual");
    hostPresses = w.args == "auto";
    return true;
}
void Alerts::run(SimStep& step) const { step.target.alerts(hostPresses); }

bool AlertOk::read(const Words& w, ParseState&, std::string& why) {
    return w.args == "ok" || failWith(why, "alert takes ok");
}
void AlertOk::run(SimStep& step) const { pressAlert(step); }

bool AlertDismiss::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void AlertDismiss::run(SimStep& step) const { pressAlert(step); }

bool ToastTap::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void ToastTap::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.tapToast(why); });
}

namespace {
// One digit from 0 to highest.
bool readOrientation(const Words& w, int highest, int& orientation, std::string& why) {
    // Exactly one character is allowed, so "10" fails by its length. With highest = 4 the accepted
    // characters run from '0' to '4', and "5" is refused.
    if (w.args.size() != 1 || w.args[0] < '0' || w.args[0] > '0' + highest) {
        return failWith(why, w.word + " takes an orientation from 0 to " + std::to_string(highest));
    }
    // Digits are consecutive in the character set, so '3' - '0' is 3.
    orientation = w.args[0] - '0';
    return true;
}
}  // namespace

// The device takes two values more than the status bar below: "rotate" accepts 5 and 6, which the
// status bar's reader refuses.
bool Rotate::read(const Words& w, ParseState&, std::string& why) { return readOrientation(w, 6, orientation, why); }
void Rotate::run(SimStep&) const { oskit::Device::current().setOrientation(orientation); }

bool StatusBar::read(const Words& w, ParseState&, std::string& why) { return readOrientation(w, 4, orientation, why); }
void StatusBar::run(SimStep&) const { oskit::Application::shared().setStatusBarOrientation(orientation); }

bool App::read(const Words& w, ParseState&, std::string& why) {
    if (w.args == "background") {
        step = BACKGROUND;
    } else if (w.args == "foreground") {
        step = FOREGROUND;
    } else if (w.args == "active") {
        step = ACTIVE;
    } else {
        return failWith(why, "app takes background, foreground or active");
    }
    return true;
}
// One call per line: "foreground" does not go on to make the application active, so a script that
// wants a full return writes "app foreground" and then "app active".
void App::run(SimStep&) const {
    oskit::Application& app = oskit::Application::shared();
    switch (step) {
        case BACKGROUND: app.enterBackground(); break;
        case FOREGROUND: app.enterForeground(); break;
        case ACTIVE: app.becomeActive(); break;
    }
}

bool Interrupt::read(const Words& w, ParseState&, std::string& why) {
    if (w.args != "begin" && w.args != "end") return failWith(why, "interrupt takes begin or end");
    begins = w.args == "begin";
    return true;
}
void Interrupt::run(SimStep&) const {
    oskit::AudioSession::shared().interrupt(begins ? oskit::AudioSession::Began : oskit::AudioSession::Ended);
}

bool AudioSessionFailAmbient::read(const Words& w, ParseState&, std::string& why) {
    return w.args == "fail-ambient" || failWith(why, "audio-session takes fail-ambient");
}
void AudioSessionFailAmbient::run(SimStep&) const {
    // Sets which category the session refuses. The effect outlasts this step, and no command here
    // takes it back.
    oskit::AudioSession::shared().setRefusedCategory(oskit::AudioSession::kCategoryAmbient);
}

bool KeyboardShow::read(const Words& w, ParseState&, std::string& why) {
    if (!toNumber(w.args, height) || height < 0) return failWith(why, "keyboard show takes a height in points");
    return true;
}
void KeyboardShow::run(SimStep&) const { oskit::Keyboard::shared().show(height); }

bool KeyboardHide::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void KeyboardHide::run(SimStep&) const { oskit::Keyboard::shared().hide(); }

bool KeyboardLang::read(const Words& w, ParseState&, std::string& why) {
    if (w.args != "en" && w.args != "zh-Hans" && w.args != "emoji") {
        return failWith(why, "keyboard lang takes en, zh-Hans or emoji");
    }
    language = w.args;
    return true;
}
void KeyboardLang::run(SimStep&) const { oskit::Keyboard::shared().setPrimaryLanguage(language); }

// "LOC LEN TEXT": the text keeps its spaces, only the one after LEN goes.
bool KeyboardType::read(const Words& w, ParseState&, std::string& why) {
    // Reads w.tail, not w.args, to keep the spaces of the text. "0 2 hi you" splits at 1 into "0"
    // and "2 hi you", then again at 1 into "2" and "hi you".
    const size_t firstSpace = w.tail.find(' ');
    const std::string tail = firstSpace == std::string::npos ? std::string() : w.tail.substr(firstSpace + 1);
    const size_t secondSpace = tail.find(' ');
    // A missing LEN leaves tail empty, and two spaces after LOC leave an empty LEN. toCount
    // refuses both, so the numbers must be separated by exactly one space.
    if (!toCount(w.tail.substr(0, firstSpace), location) || !toCount(tail.substr(0, secondSpace), length)) {
        return failWith(why, "keyboard type takes LOC LEN TEXT, LOC and LEN counts of characters");
    }
    // With nothing after LEN the text is empty, which is allowed. The false leaves "\b" as two
    // characters, as this command inserts text and does not press keys.
    text = unescapedTyping(secondSpace == std::string::npos ? std::string() : tail.substr(secondSpace + 1), false);
    return true;
}
void KeyboardType::run(SimStep& step) const {
    // Of the keyboard's results just OutOfRange becomes a refusal. Any other lets the script go on
    // without a message.
    if (oskit::Keyboard::shared().type(location, length, text) == oskit::Keyboard::TypeResult::OutOfRange) {
        step.refuse("the range " + std::to_string(location) + "+" + std::to_string(length) +
                    " lies outside the focused text");
    }
}

bool StoreNext::read(const Words& w, ParseState&, std::string& why) {
    std::string value;
    // Surplus words leave why empty, so the parser words the error. A wrong or missing word gets
    // the message further down.
    if (!oneWord(w.args, value)) return false;
    if (value == "purchased") {
        outcome = oskit::PaymentQueue::Outcome::Purchased;
    } else if (value == "failed") {
        outcome = oskit::PaymentQueue::Outcome::Failed;
    } else if (value == "deferred") {
        outcome = oskit::PaymentQueue::Outcome::Deferred;
    } else {
        return failWith(why, "store next takes purchased, failed or deferred");
    }
    return true;
}
void StoreNext::run(SimStep&) const { oskit::PaymentQueue::setNextOutcome(outcome); }

bool StoreCanPay::read(const Words& w, ParseState&, std::string& why) {
    std::string value;
    if (!oneWord(w.args, value)) return false;
    if (value != "yes" && value != "no") return failWith(why, "store can-pay takes yes or no");
    canPay = value == "yes";
    return true;
}
void StoreCanPay::run(SimStep&) const { oskit::PaymentQueue::setCanMakePayments(canPay); }

bool Tap::read(const Words& w, ParseState&, std::string& why) {
    // The whole argument is the target, so a target may contain spaces without quotes.
    return takeText(w, target) || failWith(why, "tap needs a target");
}
void Tap::run(SimStep& step) const {
    onScreen(step, "tap " + target, target, [&](oskit::ScreenDriver& driver) { return driver.tap(target); });
}

bool Drag::read(const Words& w, ParseState&, std::string& why) {
    std::string delta;
    splitLast(w.args, target, delta);
    const size_t comma = delta.find(',');
    // "the list 0,-40" gives the target "the list", dx = 0 and dy = -40. The delta is the last
    // word, so it cannot contain a space: "0, -40" leaves "-40" without a comma and is refused.
    if (target.empty() || comma == std::string::npos || !toNumber(delta.substr(0, comma), dx) ||
        !toNumber(delta.substr(comma + 1), dy)) {
        return failWith(why, "drag takes a target and DX,DY");
    }
    return true;
}
void Drag::run(SimStep& step) const {
    onScreen(step, "drag " + target, target, [&](oskit::ScreenDriver& driver) { return driver.drag(target, dx, dy); });
}

bool Press::read(const Words& w, ParseState& state, std::string& why) {
    if (!takeText(w, target)) return failWith(why, "press needs a target");
    // Presses are tracked by the target's text while reading. Releasing needs the very same text,
    // and a second press of it is refused until a release has been read in between.
    if (!state.pressed.insert(target).second) return failWith(why, "press " + target + ": it is held already");
    return true;
}
void Press::run(SimStep& step) const {
    onScreen(step, "press " + target, target, [&](oskit::ScreenDriver& driver) {
        oskit::ScreenDriver::Held held;
        const oskit::ScreenDriver::Refusal refusal = driver.press(target, held);
        // The finger is stored under the target's text just when the press went through. After a
        // refused press there is no entry, and the matching release reports that no finger is
        // held.
        if (refusal == oskit::ScreenDriver::Refusal::None) step.held()[target] = held;
        return refusal;
    });
}

bool Release::read(const Words& w, ParseState& state, std::string& why) {
    std::string where;
    splitLast(w.args, target, where);
    inside = where == "inside";
    if (target.empty() || (where != "inside" && where != "outside")) {
        return failWith(why, "release takes a target and inside or outside");
    }
    // erase returns how many entries it removed: 0 means no press of this text is open. Otherwise
    // the target is free to be pressed again by a later line.
    if (state.pressed.erase(target) == 0) return failWith(why, "release " + target + ": it was not pressed");
    return true;
}
void Release::run(SimStep& step) const {
    if (step.target.dispatcher() == nullptr) return step.refuse("no screen to touch");
    auto held = step.held().find(target);
    // The reader has seen a press for this target, but that press may have been refused as it ran,
    // so the map has to be checked again.
    if (held == step.held().end()) return step.refuse("release " + target + ": no finger is held on it");
    oskit::ScreenDriver(*step.target.dispatcher()).release(held->second, inside);
    // The entry goes after the release, which still uses the finger held in it. Erasing first
    // would invalidate the iterator.
    step.held().erase(held);
}

bool Row::read(const Words& w, ParseState&, std::string& why) {
    std::string number;
    splitLast(w.args, table, number);
    double n = -1;
    // The range is written as a negated conjunction and checked before the cast, so the cast to
    // size_t is in range. Fractions fail against floor: 2.5 is not 2. "menu 3" gives the table
    // "menu" and row 3.
    if (number.empty() || !toNumber(number, n) || !(n >= 0 && n <= 1e9) || n != std::floor(n)) {
        return failWith(why, "row takes a table and a row number from 0");
    }
    row = static_cast<size_t>(n);
    return true;
}
void Row::run(SimStep& step) const {
    onScreen(step, "row " + table + " " + std::to_string(row), table,
             [&](oskit::ScreenDriver& driver) { return driver.tapRow(table, row); });
}

bool Dump::read(const Words& w, ParseState&, std::string& why) {
    return takeText(w, path) || failWith(why, "dump needs a file name");
}
void Dump::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return oskit::ScreenDriver::writeDump(path, why); });
}

bool Advance::read(const Words& w, ParseState&, std::string& why) {
    // The upper bound keeps the conversion to the clock's ticks far from overflowing, and 0 is
    // accepted.
    if (!toNumber(w.args, seconds) || seconds < 0 || seconds > 1e6) {
        return failWith(why, "advance takes a number of seconds from 0 to 1000000");
    }
    return true;
}
void Advance::run(SimStep& step) const {
    // advance answers false when the clock cannot jump. The script then gets a refusal instead of
    // going on as if the time had passed.
    if (!step.loop.advance(toDuration(seconds))) step.refuse("advance: the main loop's clock cannot jump");
}

bool WebviewLink::read(const Words& w, ParseState&, std::string&) { return takeText(w, url); }
void WebviewLink::run(SimStep& step) const {
    if (!oskit::ScreenDriver::followLink(url)) step.refuse("webview link: no web view on screen");
}

// The text keeps its spaces: only the space after "type" goes.
bool WebviewType::read(const Words& w, ParseState&, std::string&) {
    // The true turns on "\b", because here keys are typed: the text ab\b becomes a, b and a
    // Backspace.
    text = unescapedTyping(w.tail, true);
    return !w.tail.empty();
}
void WebviewType::run(SimStep& step) const {
    // The web view in front is looked up as the step runs and may be null when none is shown.
    if (oskit::WebView* web = oskit::ScreenDriver::frontWebView()) {
        web->typeText(text);
    } else {
        step.refuse("webview type: no web view on screen");
    }
}

bool WebviewIdle::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void WebviewIdle::run(SimStep& step) const {
    // Unlike "eval" and "sdk idle", this holds the script in any case, so going on depends on
    // whenIdle calling the callback back.
    oskit::WebView::whenIdle(step.resume());
    step.holdNext();
}

bool SdkInit::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void SdkInit::run(SimStep& step) const { step.target.sdkInit(); }

// The key is the first word and the value all the rest, spaces included: "title Hello world" sets
// title to "Hello world". A key without a value is refused with no reason of its own.
bool SdkSet::read(const Words& w, ParseState&, std::string&) { return splitFirst(w.args, key, value) && !key.empty(); }
void SdkSet::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.sdkSet(key, value, why); });
}

namespace {
// NAME [JSON]: the JSON, when given, an object.
bool readScreen(const Words& w, std::string& name, std::string& json, std::string& why) {
    // The result is ignored because the JSON is optional: a name alone leaves json empty, which is
    // passed on as it is.
    splitFirst(w.args, name, json);
    if (name.empty()) return false;
    // Just the form is checked while reading. Whether the screen exists and the inputs fit it
    // comes out when the step runs, as a refusal from the target.
    if (!json.empty() && !isObject(json)) {
        return failWith(why, w.word + " " + w.sub + " takes a JSON object after the screen's name");
    }
    return true;
}
}  // namespace

bool SdkShow::read(const Words& w, ParseState&, std::string& why) { return readScreen(w, name, json, why); }
void SdkShow::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.sdkShow(name, json, why); });
}

bool SdkPush::read(const Words& w, ParseState&, std::string& why) { return readScreen(w, name, json, why); }
void SdkPush::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.sdkPush(name, json, why); });
}

bool SdkToast::read(const Words& w, ParseState&, std::string&) { return takeText(w, text); }
void SdkToast::run(SimStep& step) const { step.target.sdkToast(text); }

// Reading settles that the argument is an object. A value in it that is no text is found as the
// step runs, and the reason comes back through why.
bool SdkRole::read(const Words& w, ParseState&, std::string&) { return takeObject(w, json); }
void SdkRole::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.sdkRole(json, why); });
}

bool SdkUrl::read(const Words& w, ParseState&, std::string&) { return takeText(w, url); }
void SdkUrl::run(SimStep& step) const { step.target.sdkUrl(url); }

bool SdkOrientation::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void SdkOrientation::run(SimStep& step) const { step.target.sdkOrientation(); }

bool SdkLogout::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void SdkLogout::run(SimStep& step) const { step.target.sdkLogout(); }

bool SdkLogin::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void SdkLogin::run(SimStep& step) const { step.target.sdkLogin(); }

// Anything but a JSON object fails without a reason of its own, so the parser gives the message.
// The order's values are checked later, by sdkPay.
bool SdkPay::read(const Words& w, ParseState&, std::string&) { return takeObject(w, json); }
void SdkPay::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.sdkPay(json, why); });
}

bool SdkActivity::read(const Words& w, ParseState&, std::string&) { return takeObject(w, json); }
void SdkActivity::run(SimStep& step) const {
    step.refuseUnless([&](std::string& why) { return step.target.sdkActivity(json, why); });
}

bool SdkIdle::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void SdkIdle::run(SimStep& step) const {
    // The next step is held just when the target answers true and so has taken the callback.
    // Otherwise the script goes straight on.
    if (step.target.sdkIdle(step.resume())) step.holdNext();
}

bool SdkSwitchAccount::read(const Words& w, ParseState&, std::string&) { return w.args.empty(); }
void SdkSwitchAccount::run(SimStep& step) const { step.target.sdkSwitchAccount(); }

bool Alipay::read(const Words& w, ParseState&, std::string& why) {
    // The memo is optional, so the result is ignored and the status alone decides. "9000 paid in
    // full" gives the status "9000" and the memo "paid in full".
    splitFirst(w.args, status, memo);
    return !status.empty() || failWith(why, "alipay takes STATUS [MEMO]");
}
void Alipay::run(SimStep& step) const { step.target.alipay(status, memo); }

bool Photos::read(const Words& w, ParseState&, std::string& why) {
    if (w.args != "allow" && w.args != "deny") return failWith(why, "photos takes allow or deny");
    allowed = w.args == "allow";
    return true;
}
void Photos::run(SimStep&) const { oskit::PhotoAlbum::shared().setAllowed(allowed); }

bool DeviceIdfa::read(const Words& w, ParseState&, std::string& why) {
    std::string value;
    if (!oneWord(w.args, value)) return false;
    // A missing word arrives here as an empty text, which is no UUID, and so gets this message
    // too.
    if (value != "off" && !oskit::AdvertisingIdentifier::isUUID(value)) {
        return failWith(why, "device idfa takes a UUID (8-4-4-4-12 hexadecimal digits) or off");
    }
    // An empty uuid stands for "off". It cannot be confused with a real one, as the check above
    // lets no empty identifier through, and run relies on this to choose between turning tracking
    // off and on.
    uuid = value == "off" ? std::string() : value;
    return true;
}
void DeviceIdfa::run(SimStep&) const {
    if (uuid.empty()) {
        oskit::AdvertisingIdentifier::shared().disableTracking();
    } else {
        oskit::AdvertisingIdentifier::shared().enableTracking(uuid);
    }
}

}  // namespace sim
