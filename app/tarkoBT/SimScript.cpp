#include "tarkoBT/SimScript.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "common/util/WhileAlive.h"
#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "oskit/Device.h"
#include "oskit/Keyboard.h"
#include "oskit/PhotoAlbum.h"
#include "oskit/ScreenDriver.h"
#include "oskit/WebView.h"

namespace {

using Command = SimScript::Command;
using TouchPoint = SimScript::TouchPoint;

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The whole text is one finite number.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool toId(const std::string& s, int& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9) return false;
    out = std::atoi(s.c_str());
    return true;
}

// "ID:X,Y"
bool parseTouch(const std::string& token, SimScript::TouchPoint& p) {
    const size_t colon = token.find(':');
    const size_t comma = token.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return false;
    return toId(token.substr(0, colon), p.id) && toNumber(token.substr(colon + 1, comma - colon - 1), p.x) &&
           toNumber(token.substr(comma + 1), p.y);
}

// "X,Y,Z"
bool parseTriple(const std::string& token, double& a, double& b, double& c) {
    const size_t first = token.find(',');
    const size_t second = first == std::string::npos ? first : token.find(',', first + 1);
    if (second == std::string::npos) return false;
    return toNumber(token.substr(0, first), a) && toNumber(token.substr(first + 1, second - first - 1), b) &&
           toNumber(token.substr(second + 1), c);
}

// The parts of a "motion PART X,Y,Z ..." line, applied to the reading so far.
bool parseMotion(const std::string& rest, oskit::DeviceMotion& motion, std::string& why) {
    std::istringstream args(rest);
    std::string part, values;
    bool any = false;
    while (args >> part) {
        if (!(args >> values)) {
            why = part + " needs X,Y,Z";
            return false;
        }
        double a = 0, b = 0, c = 0;
        if (!parseTriple(values, a, b, c)) {
            why = part + " needs X,Y,Z, not " + values;
            return false;
        }
        if (part == "acceleration") {
            motion.userAcceleration = {a, b, c};
        } else if (part == "gravity") {
            motion.gravity = {a, b, c};
        } else if (part == "rotation") {
            motion.rotationRate = {a, b, c};
        } else if (part == "attitude") {
            motion.attitude = {a, b, c};
        } else {
            why = "motion takes none, flat or acceleration, gravity, rotation, attitude, not " + part;
            return false;
        }
        any = true;
    }
    if (!any) why = "motion takes none, flat or acceleration, gravity, rotation, attitude";
    return any;
}

// A count of UTF-16 units: digits only.
bool toCount(const std::string& s, size_t& out) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = static_cast<size_t>(std::atol(s.c_str()));
    return true;
}

// Typed text as a line gives it: "\n" is a line break, "\\" a backslash and, where keys
// are typed (backspace), "\b" Backspace; a backslash before anything else stays.
std::string unescapedTyping(const std::string& raw, bool backspace) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
        if (raw[i] == '\\' && (next == 'n' || next == '\\' || (backspace && next == 'b'))) {
            text.push_back(next == 'n' ? '\n' : next == 'b' ? '\b' : '\\');
            ++i;
        } else {
            text.push_back(raw[i]);
        }
    }
    return text;
}

// "LOC LEN TEXT": the text is the rest after one space, unescaped.
bool parseTyping(const std::string& rest, SimScript::Command& c) {
    const size_t firstSpace = rest.find(' ');
    const std::string location = rest.substr(0, firstSpace);
    std::string tail = firstSpace == std::string::npos ? std::string() : rest.substr(firstSpace + 1);
    const size_t secondSpace = tail.find(' ');
    const std::string length = tail.substr(0, secondSpace);
    const std::string raw = secondSpace == std::string::npos ? std::string() : tail.substr(secondSpace + 1);
    if (!toCount(location, c.location) || !toCount(length, c.length)) return false;
    c.text = unescapedTyping(raw, false);
    return true;
}

bool parseKeyboard(const std::string& rest, SimScript::Command& c, std::string& why) {
    const size_t space = rest.find(' ');
    const std::string action = rest.substr(0, space);
    const std::string args = space == std::string::npos ? std::string() : trim(rest.substr(space + 1));
    if (action == "show") {
        c.keyboard = SimScript::Command::SHOW;
        if (!toNumber(args, c.height) || c.height < 0) {
            why = "keyboard show takes a height in points";
            return false;
        }
    } else if (action == "hide" && args.empty()) {
        c.keyboard = SimScript::Command::HIDE;
    } else if (action == "lang") {
        c.keyboard = SimScript::Command::LANG;
        if (args != "en" && args != "zh-Hans" && args != "emoji") {
            why = "keyboard lang takes en, zh-Hans or emoji";
            return false;
        }
        c.text = args;
    } else if (action == "type") {
        c.keyboard = SimScript::Command::TYPE;
        // The text keeps its spaces: only the space after "type" goes.
        if (!parseTyping(space == std::string::npos ? std::string() : rest.substr(space + 1), c)) {
            why = "keyboard type takes LOC LEN TEXT, LOC and LEN counts of characters";
            return false;
        }
    } else {
        why = "keyboard takes show H, hide, lang or type LOC LEN TEXT";
        return false;
    }
    return true;
}

// The commands that can be refused as they run: those acting on what is on screen or on
// the SDK, which the script may have got wrong.
bool canBeRefused(const SimScript::Command& c) {
    using Command = SimScript::Command;
    switch (c.kind) {
        case Command::SNAPSHOT:
        case Command::ALERT_OK:
        case Command::TOAST_TAP:
        case Command::SDK_SET:
        case Command::SDK_SHOW:
        case Command::SDK_PUSH:
        case Command::SDK_ROLE:
        case Command::SDK_PAY:
        case Command::SDK_ACTIVITY:
        case Command::SCREEN:
            return true;
        case Command::KEYBOARD:
            return c.keyboard == Command::TYPE;
        default:
            return false;
    }
}

// What a line's reading carries to the lines after it.
struct ParseState {
    std::set<int> down;             // the fingers down at this point of the script
    std::set<std::string> pressed;  // the targets held at this point of the script
    oskit::DeviceMotion motion;     // the simulated reading at this point of the script
};

bool failWith(std::string& why, const std::string& text) {
    why = text;
    return false;
}

// The readers of the commands, one for each first word: false with the reason in why
// for a bad line, false with why empty for a line that is no command of that word.

bool parseScreen(const std::string& word, const std::string& rest, Command& c, std::string& why) {
    c.kind = Command::SCREEN;
    if (word == "tap") {
        c.screen = Command::TAP;
        c.text = rest;
        if (rest.empty()) why = "tap needs a target";
    } else if (word == "drag") {
        c.screen = Command::DRAG;
        const size_t space = rest.find_last_of(" \t");
        const std::string delta = space == std::string::npos ? std::string() : rest.substr(space + 1);
        const size_t comma = delta.find(',');
        c.text = space == std::string::npos ? std::string() : trim(rest.substr(0, space));
        if (c.text.empty() || comma == std::string::npos || !toNumber(delta.substr(0, comma), c.dx) ||
            !toNumber(delta.substr(comma + 1), c.dy)) {
            why = "drag takes a target and DX,DY";
        }
    } else if (word == "press") {
        c.screen = Command::PRESS;
        c.text = rest;
        if (rest.empty()) why = "press needs a target";
    } else if (word == "release") {
        c.screen = Command::RELEASE;
        const size_t space = rest.find_last_of(" \t");
        const std::string where = space == std::string::npos ? std::string() : rest.substr(space + 1);
        c.text = space == std::string::npos ? std::string() : trim(rest.substr(0, space));
        c.inside = where == "inside";
        if (c.text.empty() || (where != "inside" && where != "outside"))
            why = "release takes a target and inside or outside";
    } else if (word == "row") {
        c.screen = Command::ROW;
        const size_t space = rest.find_last_of(" \t");
        double n = -1;
        if (space == std::string::npos || !toNumber(rest.substr(space + 1), n) || !(n >= 0 && n <= 1e9) ||
            n != std::floor(n)) {
            why = "row takes a table and a row number from 0";
        } else {
            c.text = trim(rest.substr(0, space));
            c.row = static_cast<size_t>(n);
        }
    } else if (word == "dump") {
        c.screen = Command::DUMP;
        c.text = rest;
        if (rest.empty()) why = "dump needs a file name";
    } else if (word == "advance") {
        c.screen = Command::ADVANCE;
        if (!toNumber(rest, c.seconds) || c.seconds < 0 || c.seconds > 1e6) {
            why = "advance takes a number of seconds from 0 to 1000000";
        }
    } else if (rest.rfind("type ", 0) == 0 && rest.size() > 5) {
        // The text keeps its spaces: only the space after "type" goes.
        c.screen = Command::WEBVIEW_TYPE;
        c.text = unescapedTyping(rest.substr(5), true);
    } else {
        c.screen = Command::WEBVIEW_LINK;
        const std::string link = "link ";
        if (rest.rfind(link, 0) != 0 || trim(rest.substr(link.size())).empty()) {
            why = "webview takes link URL, type TEXT or idle";
        } else {
            c.text = trim(rest.substr(link.size()));
        }
    }
    return why.empty();
}

bool readWait(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::WAIT;
    if (!toNumber(rest, c.seconds) || c.seconds < 0) return failWith(why, "wait takes a number of seconds");
    return true;
}

bool readTicks(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::TICKS;
    double n = 0;
    if (!toNumber(rest, n) || n < 1 || n > 100000 || n != static_cast<double>(static_cast<long>(n)))
        return failWith(why, "ticks takes a whole number from 1 to 100000");
    c.ticks = static_cast<long>(n);
    return true;
}

bool readTouch(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::TOUCH;
    std::istringstream args(rest);
    std::string action, token;
    args >> action;
    if (action == "down") {
        c.phase = oskit::TouchPhase::Began;
    } else if (action == "move") {
        c.phase = oskit::TouchPhase::Moved;
    } else if (action == "up") {
        c.phase = oskit::TouchPhase::Ended;
    } else if (action == "cancel") {
        c.phase = oskit::TouchPhase::Cancelled;
    } else {
        return failWith(why, "touch takes down, move, up or cancel");
    }
    std::set<int> seen;
    while (args >> token) {
        TouchPoint p;
        if (!parseTouch(token, p)) return failWith(why, "a touch is ID:X,Y, not " + token);
        if (!seen.insert(p.id).second) return failWith(why, "the touch " + std::to_string(p.id) + " is named twice");
        const bool isDown = state.down.count(p.id) != 0;
        if (c.phase == oskit::TouchPhase::Began && isDown) {
            return failWith(why, "the touch " + std::to_string(p.id) + " is already down");
        }
        if (c.phase != oskit::TouchPhase::Began && !isDown) {
            return failWith(why, "the touch " + std::to_string(p.id) + " is not down");
        }
        c.touches.push_back(p);
    }
    if (c.touches.empty()) return failWith(why, "touch " + action + " needs at least one ID:X,Y");
    for (const TouchPoint& p : c.touches) {
        if (c.phase == oskit::TouchPhase::Began) state.down.insert(p.id);
        if (c.phase == oskit::TouchPhase::Ended || c.phase == oskit::TouchPhase::Cancelled) state.down.erase(p.id);
    }
    return true;
}

bool readProbe(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::PROBE;
    if (rest == "up") {
        c.probeUp = true;
    } else if (rest == "down") {
        c.probeUp = false;
    } else {
        return failWith(why, "probe takes up or down");
    }
    return true;
}

bool readNet(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::NET;
    if (rest == "none") {
        c.network = oskit::NetworkStatus::NotReachable;
    } else if (rest == "wifi") {
        c.network = oskit::NetworkStatus::ReachableViaWiFi;
    } else if (rest == "wwan") {
        c.network = oskit::NetworkStatus::ReachableViaWWAN;
    } else {
        return failWith(why, "net takes none, wifi or wwan");
    }
    return true;
}

bool readMotion(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::MOTION;
    if (rest == "none") {
        c.motionAvailable = false;
    } else if (rest == "flat") {
        state.motion = oskit::DeviceMotion{};
    } else if (!parseMotion(rest, state.motion, why)) {
        return false;
    }
    c.motion = state.motion;
    return true;
}

bool readMemoryWarning(const std::string& word, const std::string& rest, ParseState& state, Command& c,
                       std::string& why) {
    if (!(rest.empty())) return false;  // not this command
    c.kind = Command::MEMORY_WARNING;
    return true;
}

bool readEval(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::EVAL;
    if (rest.empty()) return failWith(why, "eval needs script text");
    c.text = rest;
    return true;
}

bool readSnapshot(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::SNAPSHOT;
    if (rest.empty()) return failWith(why, "snapshot needs a file name");
    if (rest.size() <= 4 || rest.compare(rest.size() - 4, 4, ".png") != 0) {
        return failWith(why, "snapshot writes a PNG: its file name ends in .png, not " + rest);
    }
    c.text = rest;
    return true;
}

bool readAlerts(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::ALERTS;
    if (rest != "auto" && rest != "manual") return failWith(why, "alerts takes auto or manual");
    c.hostPressesAlerts = rest == "auto";
    return true;
}

bool readAlert(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::ALERT_OK;
    if (rest != "ok") return failWith(why, "alert takes ok");
    return true;
}

bool readAlertDismiss(const std::string& word, const std::string& rest, ParseState& state, Command& c,
                      std::string& why) {
    if (!(rest.empty())) return false;  // not this command
    c.kind = Command::ALERT_OK;
    return true;
}

bool readToastTap(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    if (!(rest.empty())) return false;  // not this command
    c.kind = Command::TOAST_TAP;
    return true;
}

bool readRotate(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    const bool rotate = word == "rotate";
    c.kind = rotate ? Command::ROTATE : Command::STATUS_BAR;
    const int highest = rotate ? 6 : 4;
    if (rest.size() != 1 || rest[0] < '0' || rest[0] > '0' + highest) {
        return failWith(why, word + " takes an orientation from 0 to " + std::to_string(highest));
    }
    c.orientation = rest[0] - '0';
    return true;
}

bool readApp(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::APP;
    if (rest == "background") {
        c.app = Command::BACKGROUND;
    } else if (rest == "foreground") {
        c.app = Command::FOREGROUND;
    } else if (rest == "active") {
        c.app = Command::ACTIVE;
    } else {
        return failWith(why, "app takes background, foreground or active");
    }
    return true;
}

bool readInterrupt(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::INTERRUPT;
    if (rest != "begin" && rest != "end") return failWith(why, "interrupt takes begin or end");
    c.interruptionBegins = rest == "begin";
    return true;
}

bool readAudioSession(const std::string& word, const std::string& rest, ParseState& state, Command& c,
                      std::string& why) {
    c.kind = Command::AUDIO_SESSION;
    if (rest != "fail-ambient") return failWith(why, "audio-session takes fail-ambient");
    return true;
}

bool readKeyboard(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::KEYBOARD;
    if (!parseKeyboard(rest, c, why)) return false;
    return true;
}

bool readStore(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    std::istringstream args(rest);
    std::string what, value, extra;
    args >> what >> value;
    const bool single = !(args >> extra);
    if (what == "next" && single) {
        c.kind = Command::STORE_NEXT;
        if (value == "purchased") {
            c.storeOutcome = oskit::PaymentQueue::Outcome::Purchased;
        } else if (value == "failed") {
            c.storeOutcome = oskit::PaymentQueue::Outcome::Failed;
        } else if (value == "deferred") {
            c.storeOutcome = oskit::PaymentQueue::Outcome::Deferred;
        } else {
            return failWith(why, "store next takes purchased, failed or deferred");
        }
    } else if (what == "can-pay" && single) {
        c.kind = Command::STORE_CAN_PAY;
        if (value != "yes" && value != "no") return failWith(why, "store can-pay takes yes or no");
        c.canPay = value == "yes";
    } else {
        return failWith(why, "store takes next purchased|failed|deferred or can-pay yes|no");
    }
    return true;
}

bool readSdk(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    const size_t gap = rest.find_first_of(" \t");
    const std::string what = rest.substr(0, gap);
    const std::string args = gap == std::string::npos ? std::string() : trim(rest.substr(gap));
    const size_t argGap = args.find_first_of(" \t");
    c.name = args.substr(0, argGap);
    c.value = argGap == std::string::npos ? std::string() : trim(args.substr(argGap));
    if (what == "init" && args.empty()) {
        c.kind = Command::SDK_INIT;
    } else if (what == "set" && !c.name.empty() && argGap != std::string::npos) {
        c.kind = Command::SDK_SET;
    } else if ((what == "show" || what == "push") && !c.name.empty()) {
        c.kind = what == "show" ? Command::SDK_SHOW : Command::SDK_PUSH;
        if (!c.value.empty() && !nlohmann::json::parse(c.value, nullptr, false).is_object()) {
            return failWith(why, "sdk " + what + " takes a JSON object after the screen's name");
        }
    } else if (what == "toast" && !args.empty()) {
        c.kind = Command::SDK_TOAST;
        c.name = args;
    } else if (what == "role" && nlohmann::json::parse(args, nullptr, false).is_object()) {
        c.kind = Command::SDK_ROLE;
        c.value = args;
    } else if (what == "url" && !args.empty()) {
        c.kind = Command::SDK_URL;
        c.value = args;
    } else if (what == "orientation" && args.empty()) {
        c.kind = Command::SDK_ORIENTATION;
    } else if (what == "logout" && args.empty()) {
        c.kind = Command::SDK_LOGOUT;
    } else if (what == "login" && args.empty()) {
        c.kind = Command::SDK_LOGIN;
    } else if (what == "pay" && nlohmann::json::parse(args, nullptr, false).is_object()) {
        c.kind = Command::SDK_PAY;
        c.value = args;
    } else if (what == "activity" && nlohmann::json::parse(args, nullptr, false).is_object()) {
        c.kind = Command::SDK_ACTIVITY;
        c.value = args;
    } else if (what == "idle" && args.empty()) {
        c.kind = Command::SDK_IDLE;
    } else if (what == "switch-account" && args.empty()) {
        c.kind = Command::SDK_SWITCH_ACCOUNT;
    } else {
        return failWith(why,
                        "sdk takes init, set KEY VALUE, show NAME [JSON], push NAME [JSON], toast TEXT, "
                        "role JSON, url URL, orientation, logout, login, pay JSON, activity JSON, idle or "
                        "switch-account");
    }
    return true;
}

bool readAlipay(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::ALIPAY;
    const size_t gap = rest.find_first_of(" \t");
    c.name = rest.substr(0, gap);
    c.value = gap == std::string::npos ? std::string() : trim(rest.substr(gap));
    if (c.name.empty()) return failWith(why, "alipay takes STATUS [MEMO]");
    return true;
}

bool readDevice(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::DEVICE_IDFA;
    std::istringstream args(rest);
    std::string what, value, extra;
    args >> what >> value;
    if (what != "idfa" || (args >> extra)) return failWith(why, "device takes idfa UUID|off");
    if (value != "off" && !oskit::AdvertisingIdentifier::isUUID(value)) {
        return failWith(why, "device idfa takes a UUID (8-4-4-4-12 hexadecimal digits) or off");
    }
    c.name = value == "off" ? std::string() : value;
    return true;
}

bool readPhotos(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    c.kind = Command::PHOTOS;
    if (rest != "allow" && rest != "deny") return failWith(why, "photos takes allow or deny");
    c.photosAllowed = rest == "allow";
    return true;
}

bool readQuit(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    if (!(rest.empty())) return false;  // not this command
    c.kind = Command::QUIT;
    return true;
}

bool readScreen(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    if (!parseScreen(word, rest, c, why)) return false;
    if (word == "press" && !state.pressed.insert(c.text).second) {
        return failWith(why, "press " + c.text + ": it is held already");
    }
    if (word == "release" && state.pressed.erase(c.text) == 0) {
        return failWith(why, "release " + c.text + ": it was not pressed");
    }
    return true;
}

bool readWebview(const std::string& word, const std::string& rest, ParseState& state, Command& c, std::string& why) {
    if (rest != "idle") return readScreen(word, rest, state, c, why);
    c.kind = Command::WEBVIEW_IDLE;
    return true;
}

using Reader = bool (*)(const std::string& word, const std::string& rest, ParseState& state, Command& c,
                        std::string& why);
struct CommandWord {
    const char* word;
    Reader read;
};
const CommandWord kCommandWords[] = {
    {"wait", readWait},
    {"ticks", readTicks},
    {"touch", readTouch},
    {"probe", readProbe},
    {"net", readNet},
    {"motion", readMotion},
    {"memory-warning", readMemoryWarning},
    {"eval", readEval},
    {"snapshot", readSnapshot},
    {"alerts", readAlerts},
    {"alert", readAlert},
    {"alert-dismiss", readAlertDismiss},
    {"toast-tap", readToastTap},
    {"rotate", readRotate},
    {"statusbar", readRotate},
    {"app", readApp},
    {"interrupt", readInterrupt},
    {"audio-session", readAudioSession},
    {"keyboard", readKeyboard},
    {"store", readStore},
    {"sdk", readSdk},
    {"alipay", readAlipay},
    {"device", readDevice},
    {"photos", readPhotos},
    {"quit", readQuit},
    {"webview", readWebview},
    {"tap", readScreen},
    {"drag", readScreen},
    {"row", readScreen},
    {"dump", readScreen},
    {"advance", readScreen},
    {"press", readScreen},
    {"release", readScreen},
};

const CommandWord* commandWord(const std::string& word) {
    for (const CommandWord& entry : kCommandWords) {
        if (word == entry.word) return &entry;
    }
    return nullptr;
}

}  // namespace

bool SimScript::parse(const std::string& text, std::vector<Command>& commands, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    ParseState state;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find_first_of(" \t");
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space));
        Command c;
        c.line = lineNo;
        if (word == kExpectRefusal) {
            c.refusalExpected = true;
            space = rest.find_first_of(" \t");
            word = rest.substr(0, space);
            rest = space == std::string::npos ? std::string() : trim(rest.substr(space));
        }
        const CommandWord* entry = commandWord(word);
        std::string why;
        if (entry == nullptr || !entry->read(word, rest, state, c, why)) {
            return fail(why.empty() ? "unknown command " + line : why);
        }
        if (c.refusalExpected && !canBeRefused(c)) return fail(std::string(kExpectRefusal) + ": " + word + " is never refused");
        commands.push_back(std::move(c));
    }
    return true;
}

bool SimScript::load(const std::string& path, std::vector<Command>& commands, std::string& error) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    if (ok) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        ok = !std::ferror(f);  // a directory opens, and fails on the first read
    }
    const int why = errno;
    if (f != nullptr) std::fclose(f);
    if (!ok) {
        error = "cannot read " + path + ": " + std::strerror(why);
        return false;
    }
    if (!parse(text, commands, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

SimScript::SimScript(std::vector<Command> commands, Target& target)
    : m_vCommands(std::move(commands)), m_kTarget(target) {}

SimScript::~SimScript() {
    if (m_pWaitTimer) m_pWaitTimer->invalidate();
    if (std::shared_ptr<oskit::RunLoop> loop = m_pLoop.lock()) loop->clock().setHeld(false);
}

void SimScript::start(const std::shared_ptr<oskit::RunLoop>& loop) {
    m_pLoop = loop;
    runFrom(0);
}

void SimScript::runFrom(size_t index) {
    m_nNext = index;
    std::shared_ptr<oskit::RunLoop> loop = m_pLoop.lock();
    if (!loop) return;
    // While the script runs, the main loop's time stands still but where a command lets
    // it pass (wait, ticks, advance): a timer that a command starts (a count-down, a
    // toast) counts only that time, however long the machine takes between commands.
    // Once the script is done the time runs on.
    const bool more = m_nNext < m_vCommands.size();
    loop->clock().setHeld(more);
    if (!more) return;
    // What the web engine still owes comes first (a load's start, a script's answer, what
    // a tap on a page set off), so that a command sees the pages as a person would.
    if (oskit::WebView::answersOwed()) {
        oskit::WebView::whenAnswered([this, index, alive = std::weak_ptr<int>(m_pAlive)] {
            if (alive.lock()) runFrom(index);
        });
        return;
    }
    const Command& c = m_vCommands[m_nNext++];
    const size_t next = m_nNext;
    m_bRefused = false;
    if (runLater(c, next, *loop)) return;
    runNow(c, *loop);
    if (c.refusalExpected != m_bRefused) {
        if (!m_bRefused) {
            std::fprintf(stderr, "tarkoBT: --sim line %d: the command was expected to be refused and was carried out\n",
                         c.line);
        } else {
            std::fprintf(stderr,
                         "tarkoBT: --sim line %d: a refused command ends the run (status 2); %s before it says "
                         "the refusal is expected\n",
                         c.line, kExpectRefusal);
        }
        m_nNext = m_vCommands.size();
        m_kTarget.fail();
        return;
    }
    // The next command gets a turn of its own, after what this one posted to the loop
    // (the network notification, for one).
    loop->post([this, next] { runFrom(next); });
}

std::function<void()> SimScript::resumeAt(size_t next) {
    // A done that comes after the script has gone does nothing.
    return omsa::whileAlive(std::weak_ptr<int>(m_pAlive), [this, next] { runFrom(next); });
}

bool SimScript::runLater(const Command& c, size_t next, oskit::RunLoop& loop) {
    switch (c.kind) {
        case Command::WAIT: {
            loop.clock().setHeld(false);
            const auto delay = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(c.seconds));
            m_pWaitTimer = loop.addTimer(delay, false, [this, next](oskit::Timer&) { runFrom(next); });
            return true;
        }
        case Command::TICKS:
            if (!m_kTarget.ticks(c.ticks, resumeAt(next))) return false;
            // The frames come from the display link, which runs on the main loop's time.
            loop.clock().setHeld(false);
            return true;
        case Command::EVAL: return m_kTarget.eval(c.text, resumeAt(next));
        case Command::WEBVIEW_IDLE: oskit::WebView::whenIdle(resumeAt(next)); return true;
        case Command::SDK_IDLE: return m_kTarget.sdkIdle(resumeAt(next));
        case Command::QUIT:
            m_nNext = m_vCommands.size();
            m_kTarget.quit();
            return true;

        default: return false;
    }
}

void SimScript::runNow(const Command& c, oskit::RunLoop& loop) {
    switch (c.kind) {
        case Command::TOUCH:
            runTouch(c);
            break;
        case Command::NET:
            oskit::Reachability::setNetwork(c.network);
            break;
        case Command::PROBE: m_kTarget.probe(c.probeUp); break;
        case Command::MOTION:
            oskit::MotionManager::setSimulatedAvailable(c.motionAvailable);
            oskit::MotionManager::setSimulatedMotion(c.motion);
            break;
        case Command::MEMORY_WARNING: m_kTarget.memoryWarning(); break;
        case Command::SNAPSHOT: {
            std::string error;
            if (!m_kTarget.snapshot(c.text, error)) refuse(c, error);
            break;
        }
        case Command::ALERTS: m_kTarget.alerts(c.hostPressesAlerts); break;
        case Command::ALERT_OK: {
            std::string error;
            if (!m_kTarget.pressAlert(error)) {
                refuse(c, error);
            }
            break;
        }
        case Command::TOAST_TAP: {
            std::string error;
            if (!m_kTarget.tapToast(error)) {
                refuse(c, error);
            }
            break;
        }
        case Command::ROTATE:
            oskit::Device::current().setOrientation(c.orientation);
            break;
        case Command::STATUS_BAR:
            oskit::Application::shared().setStatusBarOrientation(c.orientation);
            break;
        case Command::APP:
            switch (c.app) {
                case Command::BACKGROUND: oskit::Application::shared().enterBackground(); break;
                case Command::FOREGROUND: oskit::Application::shared().enterForeground(); break;
                case Command::ACTIVE: oskit::Application::shared().becomeActive(); break;
            }
            break;
        case Command::INTERRUPT:
            oskit::AudioSession::shared().interrupt(c.interruptionBegins ? oskit::AudioSession::Began
                                                                         : oskit::AudioSession::Ended);
            break;
        case Command::AUDIO_SESSION:
            oskit::AudioSession::shared().setRefusedCategory(oskit::AudioSession::kCategoryAmbient);
            break;
        case Command::KEYBOARD:
            runKeyboard(c);
            break;
        case Command::STORE_NEXT:
            oskit::PaymentQueue::setNextOutcome(c.storeOutcome);
            break;
        case Command::STORE_CAN_PAY:
            oskit::PaymentQueue::setCanMakePayments(c.canPay);
            break;
        case Command::PHOTOS: oskit::PhotoAlbum::shared().setAllowed(c.photosAllowed); break;
        case Command::DEVICE_IDFA:
            if (c.name.empty()) {
                oskit::AdvertisingIdentifier::shared().disableTracking();
            } else {
                oskit::AdvertisingIdentifier::shared().enableTracking(c.name);
            }
            break;
        case Command::SCREEN: runScreen(c, loop); break;
        default: runSdk(c); break;
    }
}

void SimScript::runSdk(const Command& c) {
    switch (c.kind) {
        case Command::SDK_INIT: m_kTarget.sdkInit(); break;
        case Command::SDK_TOAST: m_kTarget.sdkToast(c.name); break;
        case Command::SDK_SET:
        case Command::SDK_SHOW:
        case Command::SDK_PUSH: {
            std::string why;
            const bool done = c.kind == Command::SDK_SET    ? m_kTarget.sdkSet(c.name, c.value, why)
                              : c.kind == Command::SDK_SHOW ? m_kTarget.sdkShow(c.name, c.value, why)
                                                            : m_kTarget.sdkPush(c.name, c.value, why);
            if (!done) refuse(c, why);
            break;
        }
        case Command::SDK_ROLE: {
            std::string why;
            if (!m_kTarget.sdkRole(c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::SDK_URL: m_kTarget.sdkUrl(c.value); break;
        case Command::SDK_ORIENTATION: m_kTarget.sdkOrientation(); break;
        case Command::SDK_LOGOUT: m_kTarget.sdkLogout(); break;
        case Command::SDK_LOGIN: m_kTarget.sdkLogin(); break;
        case Command::SDK_SWITCH_ACCOUNT: m_kTarget.sdkSwitchAccount(); break;
        case Command::SDK_PAY: {
            std::string why;
            if (!m_kTarget.sdkPay(c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::SDK_ACTIVITY: {
            std::string why;
            if (!m_kTarget.sdkActivity(c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::ALIPAY: m_kTarget.alipay(c.name, c.value); break;
        default: break;
    }
}

void SimScript::refuse(const Command& c, const std::string& why) {
    std::fprintf(stderr, "tarkoBT: --sim line %d: %s\n", c.line, why.c_str());
    m_bRefused = true;
}

void SimScript::runTouch(const Command& c) {
    oskit::TouchSet changed;
    for (const TouchPoint& p : c.touches) {
        std::shared_ptr<oskit::Touch> touch;
        if (c.phase == oskit::TouchPhase::Began) {
            touch = std::make_shared<oskit::Touch>(p.x, p.y);
            m_vDown.emplace_back(p.id, touch);
        } else {
            for (auto& [id, t] : m_vDown) {
                if (id == p.id) touch = t;
            }
            if (!touch) continue;  // parse() lets no such line through
            touch->moveTo(p.x, p.y, c.phase);
        }
        changed.push_back(touch);
    }
    // The event holds every finger on the screen: the changed ones first, then those
    // that stayed where they were.
    oskit::TouchEvent event;
    event.allTouches = changed;
    for (auto& [id, t] : m_vDown) {
        if (std::find(changed.begin(), changed.end(), t) != changed.end()) continue;
        t->setPhase(oskit::TouchPhase::Stationary);
        event.allTouches.push_back(t);
    }
    m_kTarget.touches(c.phase, changed, event);
    if (c.phase == oskit::TouchPhase::Ended || c.phase == oskit::TouchPhase::Cancelled) {
        std::erase_if(m_vDown, [&](const auto& d) { return std::find(changed.begin(), changed.end(), d.second) != changed.end(); });
    }
}

void SimScript::runKeyboard(const Command& c) {
    oskit::Keyboard& keyboard = oskit::Keyboard::shared();
    switch (c.keyboard) {
        case Command::SHOW: keyboard.show(c.height); break;
        case Command::HIDE: keyboard.hide(); break;
        case Command::LANG: keyboard.setPrimaryLanguage(c.text); break;
        case Command::TYPE:
            if (keyboard.type(c.location, c.length, c.text) == oskit::Keyboard::TypeResult::OutOfRange) {
                refuse(c, "the range " + std::to_string(c.location) + "+" + std::to_string(c.length) +
                              " lies outside the focused text");
            }
            break;
    }
}

void SimScript::runScreen(const Command& c, oskit::RunLoop& loop) {
    const auto report = [this, &c](const std::string& what) { refuse(c, what); };
    switch (c.screen) {
        case Command::TAP:
        case Command::DRAG:
        case Command::ROW: {
            if (m_kTarget.dispatcher() == nullptr) {
                report("no screen to touch");
                return;
            }
            oskit::ScreenDriver driver(*m_kTarget.dispatcher());
            oskit::ScreenDriver::Refusal refusal = oskit::ScreenDriver::Refusal::None;
            std::string what;
            if (c.screen == Command::TAP) {
                what = "tap " + c.text;
                refusal = driver.tap(c.text);
            } else if (c.screen == Command::DRAG) {
                what = "drag " + c.text;
                refusal = driver.drag(c.text, c.dx, c.dy);
            } else {
                what = "row " + c.text + " " + std::to_string(c.row);
                refusal = driver.tapRow(c.text, c.row);
            }
            if (refusal != oskit::ScreenDriver::Refusal::None) {
                report(what + " refused: " + oskit::ScreenDriver::refusalName(refusal));
            }
            return;
        }
        case Command::PRESS:
        case Command::RELEASE: {
            if (m_kTarget.dispatcher() == nullptr) {
                report("no screen to touch");
                return;
            }
            oskit::ScreenDriver driver(*m_kTarget.dispatcher());
            if (c.screen == Command::PRESS) {
                oskit::ScreenDriver::Held held;
                const oskit::ScreenDriver::Refusal refusal = driver.press(c.text, held);
                if (refusal == oskit::ScreenDriver::Refusal::None) {
                    m_kHeld[c.text] = held;
                } else {
                    report("press " + c.text + " refused: " + oskit::ScreenDriver::refusalName(refusal));
                }
                return;
            }
            auto held = m_kHeld.find(c.text);
            if (held == m_kHeld.end()) {
                report("release " + c.text + ": no finger is held on it");
                return;
            }
            driver.release(held->second, c.inside);
            m_kHeld.erase(held);
            return;
        }
        case Command::DUMP: {
            std::string error;
            if (!oskit::ScreenDriver::writeDump(c.text, error)) report(error);
            return;
        }
        case Command::ADVANCE: {
            const auto d = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(c.seconds));
            if (!loop.advance(d)) report("advance: the main loop's clock cannot jump");
            return;
        }
        case Command::WEBVIEW_LINK: {
            if (!oskit::ScreenDriver::followLink(c.text)) report("webview link: no web view on screen");
            return;
        }
        case Command::WEBVIEW_TYPE: {
            if (oskit::WebView* web = oskit::ScreenDriver::frontWebView()) {
                web->typeText(c.text);
            } else {
                report("webview type: no web view on screen");
            }
            return;
        }
    }
}
