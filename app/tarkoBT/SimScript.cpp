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

#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "oskit/Device.h"
#include "oskit/Keyboard.h"
#include "oskit/PhotoAlbum.h"
#include "oskit/ScreenDriver.h"
#include "oskit/WebView.h"

namespace {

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

// "LOC LEN TEXT": the text is the rest after one space, with "\n" and "\\" unescaped
// (a backslash before anything else stays).
bool parseTyping(const std::string& rest, SimScript::Command& c) {
    const size_t firstSpace = rest.find(' ');
    const std::string location = rest.substr(0, firstSpace);
    std::string tail = firstSpace == std::string::npos ? std::string() : rest.substr(firstSpace + 1);
    const size_t secondSpace = tail.find(' ');
    const std::string length = tail.substr(0, secondSpace);
    const std::string raw = secondSpace == std::string::npos ? std::string() : tail.substr(secondSpace + 1);
    if (!toCount(location, c.location) || !toCount(length, c.length)) return false;
    c.text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
            c.text.push_back(raw[i + 1] == 'n' ? '\n' : '\\');
            ++i;
        } else {
            c.text.push_back(raw[i]);
        }
    }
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

}  // namespace

bool SimScript::parse(const std::string& text, std::vector<Command>& commands, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    std::set<int> down;  // the fingers down at this point of the script
    std::set<std::string> pressed;  // the targets held at this point of the script
    oskit::DeviceMotion motion;  // the simulated reading at this point of the script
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
        if (word == "wait") {
            c.kind = Command::WAIT;
            if (!toNumber(rest, c.seconds) || c.seconds < 0) return fail("wait takes a number of seconds");
        } else if (word == "ticks") {
            c.kind = Command::TICKS;
            double n = 0;
            if (!toNumber(rest, n) || n < 1 || n > 100000 || n != static_cast<double>(static_cast<long>(n)))
                return fail("ticks takes a whole number from 1 to 100000");
            c.ticks = static_cast<long>(n);
        } else if (word == "touch") {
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
                return fail("touch takes down, move, up or cancel");
            }
            std::set<int> seen;
            while (args >> token) {
                TouchPoint p;
                if (!parseTouch(token, p)) return fail("a touch is ID:X,Y, not " + token);
                if (!seen.insert(p.id).second) return fail("the touch " + std::to_string(p.id) + " is named twice");
                const bool isDown = down.count(p.id) != 0;
                if (c.phase == oskit::TouchPhase::Began && isDown) {
                    return fail("the touch " + std::to_string(p.id) + " is already down");
                }
                if (c.phase != oskit::TouchPhase::Began && !isDown) {
                    return fail("the touch " + std::to_string(p.id) + " is not down");
                }
                c.touches.push_back(p);
            }
            if (c.touches.empty()) return fail("touch " + action + " needs at least one ID:X,Y");
            for (const TouchPoint& p : c.touches) {
                if (c.phase == oskit::TouchPhase::Began) down.insert(p.id);
                if (c.phase == oskit::TouchPhase::Ended || c.phase == oskit::TouchPhase::Cancelled) down.erase(p.id);
            }
        } else if (word == "probe") {
            c.kind = Command::PROBE;
            if (rest == "up") {
                c.probeUp = true;
            } else if (rest == "down") {
                c.probeUp = false;
            } else {
                return fail("probe takes up or down");
            }
        } else if (word == "net") {
            c.kind = Command::NET;
            if (rest == "none") {
                c.network = oskit::NetworkStatus::NotReachable;
            } else if (rest == "wifi") {
                c.network = oskit::NetworkStatus::ReachableViaWiFi;
            } else if (rest == "wwan") {
                c.network = oskit::NetworkStatus::ReachableViaWWAN;
            } else {
                return fail("net takes none, wifi or wwan");
            }
        } else if (word == "motion") {
            c.kind = Command::MOTION;
            std::string why;
            if (rest == "none") {
                c.motionAvailable = false;
            } else if (rest == "flat") {
                motion = oskit::DeviceMotion{};
            } else if (!parseMotion(rest, motion, why)) {
                return fail(why);
            }
            c.motion = motion;
        } else if (word == "memory-warning" && rest.empty()) {
            c.kind = Command::MEMORY_WARNING;
        } else if (word == "eval") {
            c.kind = Command::EVAL;
            if (rest.empty()) return fail("eval needs script text");
            c.text = rest;
        } else if (word == "snapshot") {
            c.kind = Command::SNAPSHOT;
            if (rest.empty()) return fail("snapshot needs a file name");
            if (rest.size() <= 4 || rest.compare(rest.size() - 4, 4, ".png") != 0) {
                return fail("snapshot writes a PNG: its file name ends in .png, not " + rest);
            }
            c.text = rest;
        } else if (word == "alerts") {
            c.kind = Command::ALERTS;
            if (rest != "auto" && rest != "manual") return fail("alerts takes auto or manual");
            c.hostPressesAlerts = rest == "auto";
        } else if (word == "alert") {
            c.kind = Command::ALERT_OK;
            if (rest != "ok") return fail("alert takes ok");
        } else if (word == "alert-dismiss" && rest.empty()) {
            c.kind = Command::ALERT_OK;
        } else if (word == "toast-tap" && rest.empty()) {
            c.kind = Command::TOAST_TAP;
        } else if (word == "rotate" || word == "statusbar") {
            const bool rotate = word == "rotate";
            c.kind = rotate ? Command::ROTATE : Command::STATUS_BAR;
            const int highest = rotate ? 6 : 4;
            if (rest.size() != 1 || rest[0] < '0' || rest[0] > '0' + highest) {
                return fail(word + " takes an orientation from 0 to " + std::to_string(highest));
            }
            c.orientation = rest[0] - '0';
        } else if (word == "app") {
            c.kind = Command::APP;
            if (rest == "background") {
                c.app = Command::BACKGROUND;
            } else if (rest == "foreground") {
                c.app = Command::FOREGROUND;
            } else if (rest == "active") {
                c.app = Command::ACTIVE;
            } else {
                return fail("app takes background, foreground or active");
            }
        } else if (word == "interrupt") {
            c.kind = Command::INTERRUPT;
            if (rest != "begin" && rest != "end") return fail("interrupt takes begin or end");
            c.interruptionBegins = rest == "begin";
        } else if (word == "audio-session") {
            c.kind = Command::AUDIO_SESSION;
            if (rest != "fail-ambient") return fail("audio-session takes fail-ambient");
        } else if (word == "keyboard") {
            c.kind = Command::KEYBOARD;
            std::string why;
            if (!parseKeyboard(rest, c, why)) return fail(why);
        } else if (word == "store") {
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
                    return fail("store next takes purchased, failed or deferred");
                }
            } else if (what == "can-pay" && single) {
                c.kind = Command::STORE_CAN_PAY;
                if (value != "yes" && value != "no") return fail("store can-pay takes yes or no");
                c.canPay = value == "yes";
            } else {
                return fail("store takes next purchased|failed|deferred or can-pay yes|no");
            }
        } else if (word == "sdk") {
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
                    return fail("sdk " + what + " takes a JSON object after the screen's name");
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
                return fail("sdk takes init, set KEY VALUE, show NAME [JSON], push NAME [JSON], toast TEXT, "
                            "role JSON, url URL, orientation, logout, login, pay JSON, activity JSON, idle or "
                            "switch-account");
            }
        } else if (word == "alipay") {
            c.kind = Command::ALIPAY;
            const size_t gap = rest.find_first_of(" \t");
            c.name = rest.substr(0, gap);
            c.value = gap == std::string::npos ? std::string() : trim(rest.substr(gap));
            if (c.name.empty()) return fail("alipay takes STATUS [MEMO]");
        } else if (word == "device") {
            c.kind = Command::DEVICE_IDFA;
            std::istringstream args(rest);
            std::string what, value, extra;
            args >> what >> value;
            if (what != "idfa" || (args >> extra)) return fail("device takes idfa UUID|off");
            if (value != "off" && !oskit::AdvertisingIdentifier::isUUID(value)) {
                return fail("device idfa takes a UUID (8-4-4-4-12 hexadecimal digits) or off");
            }
            c.name = value == "off" ? std::string() : value;
        } else if (word == "photos") {
            c.kind = Command::PHOTOS;
            if (rest != "allow" && rest != "deny") return fail("photos takes allow or deny");
            c.photosAllowed = rest == "allow";
        } else if (word == "quit" && rest.empty()) {
            c.kind = Command::QUIT;
        } else if (word == "webview" && rest == "idle") {
            c.kind = Command::WEBVIEW_IDLE;
        } else if (word == "tap" || word == "drag" || word == "row" || word == "dump" || word == "advance" ||
                   word == "webview" || word == "press" || word == "release") {
            std::string why;
            if (!parseScreen(word, rest, c, why)) return fail(why);
            if (word == "press" && !pressed.insert(c.text).second) return fail("press " + c.text + ": it is held already");
            if (word == "release" && pressed.erase(c.text) == 0) return fail("release " + c.text + ": it was not pressed");
        } else {
            return fail("unknown command " + line);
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

SimScript::SimScript(std::vector<Command> commands, Target target)
    : m_vCommands(std::move(commands)), m_kTarget(std::move(target)) {}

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
    const Command& c = m_vCommands[m_nNext++];
    const size_t next = m_nNext;
    m_bRefused = false;
    switch (c.kind) {
        case Command::WAIT: {
            loop->clock().setHeld(false);
            const auto delay = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(c.seconds));
            m_pWaitTimer = loop->addTimer(delay, false, [this, next](oskit::Timer&) { runFrom(next); });
            return;
        }
        case Command::TICKS:
            if (m_kTarget.ticks) {
                // The frames come from the display link, which runs on the main loop's time.
                loop->clock().setHeld(false);
                m_kTarget.ticks(c.ticks, [this, next, alive = std::weak_ptr<int>(m_pAlive)] {
                    if (alive.lock()) runFrom(next);
                });
                return;
            }
            break;
        case Command::TOUCH:
            runTouch(c);
            break;
        case Command::NET:
            oskit::Reachability::setNetwork(c.network);
            break;
        case Command::PROBE:
            if (m_kTarget.probe) m_kTarget.probe(c.probeUp);
            break;
        case Command::MOTION:
            oskit::MotionManager::setSimulatedAvailable(c.motionAvailable);
            oskit::MotionManager::setSimulatedMotion(c.motion);
            break;
        case Command::MEMORY_WARNING:
            if (m_kTarget.memoryWarning) m_kTarget.memoryWarning();
            break;
        case Command::EVAL:
            if (m_kTarget.eval) {
                m_kTarget.eval(c.text, [this, next, alive = std::weak_ptr<int>(m_pAlive)] {
                    if (alive.lock()) runFrom(next);
                });
                return;
            }
            break;
        case Command::SNAPSHOT: {
            std::string error;
            if (m_kTarget.snapshot && !m_kTarget.snapshot(c.text, error)) refuse(c, error);
            break;
        }
        case Command::ALERTS:
            if (m_kTarget.alerts) m_kTarget.alerts(c.hostPressesAlerts);
            break;
        case Command::ALERT_OK: {
            std::string error;
            if (m_kTarget.pressAlert && !m_kTarget.pressAlert(error)) {
                refuse(c, error);
            }
            break;
        }
        case Command::TOAST_TAP: {
            std::string error;
            if (m_kTarget.tapToast && !m_kTarget.tapToast(error)) {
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
        case Command::SDK_INIT:
            if (m_kTarget.sdkInit) m_kTarget.sdkInit();
            break;
        case Command::SDK_TOAST:
            if (m_kTarget.sdkToast) m_kTarget.sdkToast(c.name);
            break;
        case Command::SDK_SET:
        case Command::SDK_SHOW:
        case Command::SDK_PUSH: {
            std::string why;
            const auto& run = c.kind == Command::SDK_SET    ? m_kTarget.sdkSet
                              : c.kind == Command::SDK_SHOW ? m_kTarget.sdkShow
                                                            : m_kTarget.sdkPush;
            if (run && !run(c.name, c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::SDK_ROLE: {
            std::string why;
            if (m_kTarget.sdkRole && !m_kTarget.sdkRole(c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::SDK_URL:
            if (m_kTarget.sdkUrl) m_kTarget.sdkUrl(c.value);
            break;
        case Command::SDK_ORIENTATION:
            if (m_kTarget.sdkOrientation) m_kTarget.sdkOrientation();
            break;
        case Command::SDK_LOGOUT:
            if (m_kTarget.sdkLogout) m_kTarget.sdkLogout();
            break;
        case Command::SDK_LOGIN:
            if (m_kTarget.sdkLogin) m_kTarget.sdkLogin();
            break;
        case Command::SDK_SWITCH_ACCOUNT:
            if (m_kTarget.sdkSwitchAccount) m_kTarget.sdkSwitchAccount();
            break;
        case Command::PHOTOS:
            oskit::PhotoAlbum::shared().setAllowed(c.photosAllowed);
            break;
        case Command::SDK_PAY: {
            std::string why;
            if (m_kTarget.sdkPay && !m_kTarget.sdkPay(c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::SDK_ACTIVITY: {
            std::string why;
            if (m_kTarget.sdkActivity && !m_kTarget.sdkActivity(c.value, why)) {
                refuse(c, why);
            }
            break;
        }
        case Command::WEBVIEW_IDLE:
            oskit::WebView::whenIdle([this, next, alive = std::weak_ptr<int>(m_pAlive)] {
                if (alive.lock()) runFrom(next);
            });
            return;
        case Command::SDK_IDLE:
            if (m_kTarget.sdkIdle) {
                m_kTarget.sdkIdle([this, next, alive = std::weak_ptr<int>(m_pAlive)] {
                    if (alive.lock()) runFrom(next);
                });
                return;
            }
            break;
        case Command::ALIPAY:
            if (m_kTarget.alipay) m_kTarget.alipay(c.name, c.value);
            break;
        case Command::DEVICE_IDFA:
            if (c.name.empty()) {
                oskit::AdvertisingIdentifier::shared().disableTracking();
            } else {
                oskit::AdvertisingIdentifier::shared().enableTracking(c.name);
            }
            break;
        case Command::SCREEN:
            runScreen(c, *loop);
            break;
        case Command::QUIT:
            m_nNext = m_vCommands.size();
            if (m_kTarget.quit) m_kTarget.quit();
            return;
    }
    if (c.refusalExpected != m_bRefused) {
        if (!m_bRefused) {
            std::fprintf(stderr, "tarkoBT: --sim line %d: the command was expected to be refused and was carried out\n",
                         c.line);
        } else {
            std::fprintf(stderr, "tarkoBT: --sim line %d: a refused command ends the run (status 2); %s before it says "
                         "the refusal is expected\n", c.line, kExpectRefusal);
        }
        m_nNext = m_vCommands.size();
        if (m_kTarget.fail) m_kTarget.fail();
        return;
    }
    // The next command gets a turn of its own, after what this one posted to the loop
    // (the network notification, for one).
    loop->post([this, next] { runFrom(next); });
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
    if (m_kTarget.touches) m_kTarget.touches(c.phase, changed, event);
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

bool SimScript::parseScreen(const std::string& word, const std::string& rest, Command& c, std::string& why) {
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
        if (c.text.empty() || (where != "inside" && where != "outside")) why = "release takes a target and inside or outside";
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
    } else {
        c.screen = Command::WEBVIEW_LINK;
        const std::string link = "link ";
        if (rest.rfind(link, 0) != 0 || trim(rest.substr(link.size())).empty()) {
            why = "webview takes link URL or idle";
        } else {
            c.text = trim(rest.substr(link.size()));
        }
    }
    return why.empty();
}

void SimScript::runScreen(const Command& c, oskit::RunLoop& loop) {
    const auto report = [this, &c](const std::string& what) { refuse(c, what); };
    switch (c.screen) {
        case Command::TAP:
        case Command::DRAG:
        case Command::ROW: {
            if (m_kTarget.dispatcher == nullptr) {
                report("no screen to touch");
                return;
            }
            oskit::ScreenDriver driver(*m_kTarget.dispatcher);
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
            if (m_kTarget.dispatcher == nullptr) {
                report("no screen to touch");
                return;
            }
            oskit::ScreenDriver driver(*m_kTarget.dispatcher);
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
    }
}
