/*
 * Turns the command line into an Options object, and picks the folder a bundle's data goes to when
 * no home is given. parseOptions() walks the arguments once from left to right: it splits off a
 * value joined with "=", sorts the name into flag or valued option with isFlag() and takesValue(),
 * then checks and stores the value in the branch for that name. It stops at the first bad argument
 * with a message in error, and prints nothing itself. defaultHome() is independent of the parser
 * and works from the environment and the bundle's path alone. The usage texts are plain constants
 * that nothing ties to the parser, so a new option has to be added to both.
 */
#include "tarkoBT/Options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/util/JCCrc32.h"

#include "oskit/Font.h"

const char* const kUsageLine =
    "usage: tarkoBT [--bundle DIR] [--home DIR] [--size WxH[@S]] [--os-version V] [--gles 2|3]\n"
    "               [--seconds S] [--frames N] [--sim FILE] [--events FILE] [--window]\n"
    "               [--fonts FILE|FILE...] [-h|--help] [--version]\n";

// Breaks off at a colon because the list of script commands is printed right after it; kUsageEnd
// then goes on from that list.
const char* const kUsage =
    "usage: tarkoBT [OPTION...]\n"
    "Plays a game bundle on the Brenn runtime, headless unless --window is given, until\n"
    "the time is up, the simulation script quits, the window is closed, or SIGINT or\n"
    "SIGTERM comes.\n"
    "\n"
    "  --bundle DIR      the bundle: config.ini, scripts/runtimeInit.js, scripts/apploader.js\n"
    "                    and resources (default examples/hello)\n"
    "  --home DIR        the application home; the script's writable root is\n"
    "                    DIR/Library/Caches/ (default a folder of the bundle's own,\n"
    "                    NAME-CRC: the bundle's folder name and the CRC-32 of its path,\n"
    "                    in $XDG_DATA_HOME/tarkoBT, else ~/.local/share/tarkoBT); one\n"
    "                    tarkoBT at a time plays in a home\n"
    "  --seconds S       stop after S seconds\n"
    "  --frames N        stop after N ticks of the script's frame loop (one each 0.016 s),\n"
    "                    whether the script draws or not, once the last one's frame is\n"
    "                    drawn\n"
    "  --size WxH[@S]    the screen: W by H points, S (1, 2 or 3) pixels a point; the GL\n"
    "                    view has W*S by H*S pixels (default 1024x768@1)\n"
    "  --os-version V    the OS version the device reports (default 12.0)\n"
    "  --gles 2|3        the OpenGL ES version: 3 asks for ES 3, else ES 2; 2 for ES 2\n"
    "                    only (default 3)\n"
    "  --sim FILE        play the simulation script FILE (below)\n"
    "  --events FILE     write what the platform shows as it happens, one JSON object a\n"
    "                    line with \"event\" (the kind) and \"t\" (seconds since the start):\n"
    "                    alert {title, message, button}, alert-dismiss {message},\n"
    "                    toast {text, x, y, width, height}, toast-hide {text},\n"
    "                    notification {action, id, fireAfter, repeat, body, badge,\n"
    "                    userInfo}, badge {value}, music {state, file, volume, loops},\n"
    "                    resize {width, height} (canvas pixels), orientation {mask,\n"
    "                    device}, openURL {url}, idle-timer {disabled}, webview {action,\n"
    "                    url, frame}, keyboard {state, height}, editbox {frame, hidden,\n"
    "                    text (length while secure), secure, fontSize, firstResponder},\n"
    "                    glframe {frame}, launch {visible, labels, labelsHidden,\n"
    "                    fontColor, background} (colours [r, g, b, a] from 0 to 1),\n"
    "                    screen {name, action: show|hide}, alert {title, message,\n"
    "                    buttons} (alert controllers), pasteboard {length},\n"
    "                    sdk {source, callback, args} (secrets as {length}),\n"
    "                    notification-post {name, object} (notifications the SDK posts);\n"
    "                    frames in points; URLs without their query\n"
    "  --window          show the screen in an X11 window on $DISPLAY: the left mouse\n"
    "                    button is touch 0, the keys typed go to the focused edit box,\n"
    "                    closing the window stops the program\n"
    "  --fonts FILES     the system fonts, files separated by |: the first for Latin\n"
    "                    text, the others in order for the characters it lacks (default\n"
    "                    DejaVu Sans, then WenQuanYi Micro Hei or else Noto Sans CJK,\n"
    "                    then Symbola)\n"
    "  -h, --help        print this and exit\n"
    "  --version         print the version line and exit\n"
    "An option's value follows it as --option value or --option=value.\n"
    "\n"
    "The simulation script has one command a line, run in order once the script thread\n"
    "runs, each in a turn of the main loop of its own; blank lines and # lines are skipped.\n"
    "While it plays, the main loop's time (its timers, --seconds) moves only during wait,\n"
    "ticks and advance; the screen is still drawn in real time:\n";

const char* const kUsageEnd =
    "A command refused as it runs (a tap on a view that is not there, a snapshot not\n"
    "written, ...) ends the run with status 2 after its line, unless the line begins with\n"
    "expect-refusal: then the refusal is expected and the script goes on. The # lines\n"
    "right above the line that ends the run are said with it, as what it needs.\n"
    "\n"
    "Exit status: 0 after a clean stop; 1 when the bundle cannot be played (the reason\n"
    "is the last line); 2 for a bad command line or simulation script, or a simulation\n"
    "command refused; 3 when a script exception was not caught (each printed as\n"
    "FILE:LINE: TEXT; headless, a start script that throws or does not parse ends the\n"
    "run); 4 when a script did not return and had to be ended; 130 after SIGINT and\n"
    "143 after SIGTERM.\n";

namespace {

// The options that take no value.
bool isFlag(const std::string& name) { return name == "--help" || name == "--version" || name == "--window"; }

// The options that take one.
bool takesValue(const std::string& name) {
    // Each name here needs a branch of its own in parseOptions(): the chain there has no final
    // else, so a name without one would be accepted and its value dropped in silence.
    for (const char* known : {"--bundle", "--home", "--os-version", "--size", "--gles", "--sim", "--events", "--seconds", "--frames",
                              "--fonts"}) {
        // Compares the whole text, so a shortened name such as "--sec" does not match.
        if (name == known) return true;
    }
    return false;
}

}  // namespace

// Fields are written as the arguments are read, so after a false return the object still holds the
// options before the bad one. An option given twice keeps its last value, except --fonts, which
// adds to its list.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // The one short form is spelled out first, since the test for a leading "--" below would
        // turn "-h" away.
        if (name == "-h") name = "--help";
        std::optional<std::string> given;
        // Splits at the first "=" only: "--home=/a=b" gives the name "--home" and the value
        // "/a=b". An argument without the leading dashes stays whole, so the error message shows
        // it as typed.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // The value has to be copied before the next line cuts it off the name. "--home="
            // yields an empty value, which still counts as given.
            given = name.substr(eq + 1);
            name.resize(eq);
        }
        // Stops plain words and single-dash arguments; a bare "--" gets past and is refused below
        // as an unknown option.
        if (name.rfind("--", 0) != 0) {
            error = "unknown argument " + name;
            return false;
        }
        if (!isFlag(name) && !takesValue(name)) {
            error = "unknown option " + name;
            return false;
        }
        if (isFlag(name)) {
            // Tests whether a value was given, not whether it has text, so "--window=" is refused
            // as well.
            if (given) {
                error = "the option " + name + " takes no value";
                return false;
            }
            (name == "--help" ? o.help : name == "--window" ? o.window : o.version) = true;
            // Skips the value handling below, so a flag never uses up the argument after it.
            continue;
        }
        if (!given && i + 1 >= argc) {
            error = "the option " + name + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, so "--seconds -1" gets
        // as far as the range check. Stepping i here keeps the loop from reading the value again
        // as an option.
        const std::string value = given ? *given : argv[++i];
        char* end = nullptr;
        // strtod() and strtol() set errno when a number is out of range but never reset it, so a
        // value left from earlier would make a good number look bad.
        errno = 0;
        if (name == "--bundle") {
            o.bundle = value;
        } else if (name == "--home") {
            o.home = value;
        } else if (name == "--os-version") {
            o.osVersion = value;
        } else if (name == "--size") {
            int w = 0, h = 0, scale = 1;
            char tail = 0;
            // The trailing %c catches leftovers. "1024x768" fills two fields and fits the first
            // form. "375x667@2" fills three there, the "@" landing in tail, so the second form
            // reads it and fills three of its four. "375x667@2x" fills all four and is refused.
            const bool sized = std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) == 2 ||
                               (std::sscanf(value.c_str(), "%dx%d@%d%c", &w, &h, &scale, &tail) == 3 &&
                                value.find('@') != std::string::npos);
            // %d accepts a sign, so "-5x10" is read without complaint and is turned away only
            // here.
            if (!sized || w <= 0 || h <= 0 || scale < 1 || scale > 3) {
                error = "--size takes WxH in points with an optional scale @1, @2 or @3, such as 1024x768 or 375x667@2";
                return false;
            }
            // Stored only after all three numbers have passed, so a refused size leaves the
            // earlier one whole.
            o.width = w;
            o.height = h;
            o.scale = scale;
        } else if (name == "--gles") {
            if (value != "2" && value != "3") {
                error = "--gles takes 2 or 3";
                return false;
            }
            // The check above leaves just the one-character texts "2" and "3", so subtracting '0'
            // gives the number itself.
            o.gles = value[0] - '0';
        } else if (name == "--fonts") {
            for (std::string file : oskit::Font::splitFileList(value)) o.fonts.push_back(std::move(file));
            if (o.fonts.empty()) {
                error = "--fonts takes font files separated by |";
                return false;
            }
        } else if (name == "--sim") {
            o.sim = value;
        } else if (name == "--events") {
            o.events = value;
        } else if (name == "--seconds") {
            const double s = std::strtod(value.c_str(), &end);
            // Refuses text with no number at its start, text after the number ("5s") and numbers
            // out of range ("1e999"). The test is !(s >= 0) rather than s < 0 because strtod()
            // reads "nan", and a NaN fails every such comparison.
            if (end == value.c_str() || *end != '\0' || errno != 0 || !(s >= 0)) {
                error = "--seconds takes a number of seconds";
                return false;
            }
            o.seconds = s;
        } else if (name == "--frames") {
            const long n = std::strtol(value.c_str(), &end, 10);
            // The same checks for a whole number, read in base 10 ("010" is ten); zero is
            // accepted.
            if (end == value.c_str() || *end != '\0' || errno != 0 || n < 0) {
                error = "--frames takes a number of frames";
                return false;
            }
            o.frames = n;
        }
    }
    // True means that each option is well formed by itself. Whether the bundle, the script or the
    // fonts exist is not looked at here.
    return true;
}

// Only puts the path together; it creates no folder. The hash is taken over the path as spelled,
// so another spelling of the same place gives another home. "/games/My Game" becomes "My_Game-"
// and eight digits under the root.
std::string defaultHome(const std::string& bundle) {
    std::string root;
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        root = std::string(xdg) + "/tarkoBT";
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME the path starts at ".", so it then depends on the working directory.
        root = std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share/tarkoBT";
    }
    // The folder's name is the bundle's, with what is not a letter, digit, '.', '_' or
    // '-' as '_' (at most 64 characters), then the CRC-32 of the whole path: two bundles
    // of one name in two places get two homes.
    std::string name = std::filesystem::path(bundle).filename().string();
    // Cuts by bytes, before the replacement, which swaps bytes one for one and so keeps the
    // length.
    if (name.size() > 64) name.resize(64);
    for (char& c : name) {
        // The cast is needed because isalnum() is undefined for negative values, which the bytes
        // of a non-ASCII name can be where char is signed.
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
        if (!kept) c = '_';
    }
    // A path that ends in a slash has an empty filename(), and "." or ".." go through the loop
    // unchanged; all of these become "bundle".
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "bundle";
    char hash[16];
    // A dash, eight digits padded with zeros and the end mark take 10 of the 16 bytes.
    std::snprintf(hash, sizeof hash, "-%08x",
                  omsa::crc32(reinterpret_cast<const unsigned char*>(bundle.data()), static_cast<unsigned>(bundle.size())));
    return root + "/" + name + hash;
}
