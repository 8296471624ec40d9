/*
 * Holds one value type per script command, which works in two stages. A command's read turns the
 * split line into the struct's fields, and its const run later acts on a SimStep from those
 * fields. Since run is not handed the ParseState, whatever a command needs from earlier lines has
 * to be copied into its struct while reading, and lines have to be read in script order. Beside
 * the two methods each command carries constexpr data, kForms and kRefusedWhen, which generic code
 * can use without an instance.
 */
#pragma once
// The commands of the harness's simulation script (tarkoBT --sim FILE), each declared
// once: a small struct that holds what its line gave, the forms its line takes (its
// words, its arguments, its help), its reader and what it does as it runs. The script's
// parser, tarkoBT --help, the command table and the table of refused commands of
// docs/harness.md and the simscript fuzz target's dictionary are all made from these
// declarations, in the order of SimScript::Action. A new command is one struct here (its
// read and run in SimCommands.cpp), its place in SimScript::Action and, when the program
// acts for it, its SimScript::Target method.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "oskit/MotionManager.h"
#include "oskit/Reachability.h"
#include "oskit/StoreKit.h"
#include "oskit/Touch.h"

// Declared in the global namespace, outside sim. The commands take it by reference alone, so the
// incomplete type is enough here and this header need not pull in its definition.
class SimStep;

namespace sim {

// One form of a command's line: WORD [SUB] ARGS.
struct Form {
    // The one member without a default, so an entry must supply it. Most kForms entries fill these
    // members by position, in the order word, sub, args, help, about. A new member placed among
    // them would shift the later strings into the wrong fields, often without a compile error
    // since they are all const char*; add new ones at the end.
    const char* word;        // the line's first word
    // Empty for a command picked by its word alone. A second word may then still be written, but
    // as part of the arguments: "alert ok" has no sub and gives ok in args, while "keyboard hide"
    // has the sub hide.
    const char* sub = "";    // the second word, which picks the command among its word's
    const char* args = "";   // the arguments as the help shows them
    const char* help = "";   // what the command does, for --help
    // Left empty, it means the help text is enough for the documentation too.
    const char* about = "";  // what docs/harness.md says, when it says more than the help
    // How "WORD takes ..." (a line of the word that no form of it reads) names the form,
    // when not as SUB ARGS.
    const char* inSummary = nullptr;
    // Words the line takes that ARGS does not show (for the fuzz target's dictionary).
    const char* moreWords = "";
};

// The words of one line: its first word and what follows.
struct Words {
    // For "sdk toast  hi", with two spaces before hi, word is sdk, sub is toast, args is "hi" and
    // tail is " hi". A command whose text may begin with spaces has to read tail, because args has
    // lost them.
    std::string line;  // the whole line, trimmed
    std::string word;  // the first word
    std::string sub;   // the second word, for a command with a SUB
    std::string args;  // after the word (after SUB for a command with one), trimmed
    // Only one separator is taken off, so further leading blanks count as part of the text.
    std::string tail;  // after the one space or tab that follows SUB, as written
};

// s without the spaces, tabs and carriage returns around it.
std::string trim(const std::string& s);

// What a line's reading carries to the lines after it.
struct ParseState {
    // Touch ids as the script numbers them. They follow from the lines read so far and not from a
    // running program, so a line is judged by its place in the script.
    std::set<int> down;             // the fingers down at this point of the script
    // Separate from the touch ids above, since press and release name a target and give no finger
    // id. It is what makes a release without its press, or a second press of a held target, a bad
    // line at reading time and not a refusal at run time.
    std::set<std::string> pressed;  // the targets held at this point of the script
    // Motion lines build on this value, so it has to be updated by each of them before the next is
    // read.
    oskit::DeviceMotion motion;     // the simulated reading at this point of the script
};

// A command that can be refused as it runs (one acting on what is on screen or on the
// SDK, which the script may have got wrong) says when in kRefusedWhen, and only such a
// command may follow expect-refusal; every other command is NeverRefused.
struct NeverRefused {
    // A null pointer, not an empty string, marks the absence of a refusal. Commands that derive
    // from this inherit it, and the others declare a kRefusedWhen of their own, so code written
    // for any command can test the same name at compile time.
    static constexpr const char* kRefusedWhen = nullptr;
};

// Each command: read takes its line (false with the reason in why; false with why empty
// for a line that is no command of its form), run does what it says.
#define SIM_COMMAND_METHODS                                             \
    bool read(const Words& words, ParseState& state, std::string& why); \
    void run(SimStep& step) const

// Measured in seconds with a fraction allowed, as the field is a double. It depends on time
// passing and not on frames being drawn; ticks is the command for the latter.
struct Wait : NeverRefused {
    static constexpr Form kForms[] = {{"wait", "", "S", "the next command runs S seconds later"}};
    double seconds = 0;
    // Declares both read and run. The macro's text ends without a semicolon after run, so the one
    // written here completes the declaration.
    SIM_COMMAND_METHODS;
};

// Counts frames of the script's loop instead of seconds, so a test does not depend on how fast the
// machine draws. Use it before a snapshot that has to show what the script has just drawn.
struct Ticks : NeverRefused {
    static constexpr Form kForms[] = {
        {"ticks", "", "N",
         "the next command runs once the script's frame loop has ticked N more times: a frame the script drew "
         "before is then on the screen"}};
    long n = 0;
    SIM_COMMAND_METHODS;
};

// Running on the script thread means the effect is not immediate for the caller. The wait before
// the next command is what lets a following line rely on what the text did.
struct Eval : NeverRefused {
    static constexpr Form kForms[] = {
        {"eval", "", "JS", "the text runs on the script thread; the next command waits until it has run",
         "the text runs on the script thread, at global scope; the next command waits until it has run, and what "
         "it asked of the platform is done"}};
    // Source text kept as it was given; it is not evaluated while the line is read.
    std::string script;
    SIM_COMMAND_METHODS;
};

// Can be refused, as the write happens when the command runs. The drawing problems listed in the
// long text below are reported on standard error and are not grounds for refusal.
struct Snapshot {
    static constexpr const char* kRefusedWhen = "the file cannot be written";
    static constexpr Form kForms[] = {
        {"snapshot", "", "FILE.png",
         "what the screen shows is written as a PNG; one that cannot be written ends the run (status 2)",
         "what the screen shows is written as an opaque PNG; the name ends in `.png`. One that cannot be written is "
         "[refused](#refused-commands). What the views could not draw is written on standard error, a line a kind: "
         "`tarkoBT: snapshot FILE: no font has U+XXXX ...`, `tarkoBT: snapshot FILE: pictures not found: NAME ...` "
         "and `tarkoBT: snapshot FILE: texts cut by their boxes: \"TEXT\" ...` (a label's or a button title's one "
         "line wider than its box, the text of a text view too short for one line of it); so are the controls a player "
         "cannot reach, `tarkoBT: snapshot FILE: controls out "
         "of reach: NAME (SCREEN, X,Y WxH); ...` (a button or a text field that shows but cannot be brought wholly "
         "onto the screen, out from under a navigation bar or a tab bar, by scrolling the scroll views that hold it); "
         "the SDK's toasts that a window in front paints over, `tarkoBT: snapshot FILE: toasts out of sight: \"TEXT\" ...`; and what does not fit the bars of its screen, `tarkoBT: snapshot FILE: screens that do not fit their bars: "
         "NAME (SCREEN, X,Y WxH) FAULT; ...` (a web view partly under a navigation or tab bar, a tab's page short of "
         "the bar or of the bottom, a cover short of its window)"}};
    // The name ends in .png, as the form's text demands.
    std::string path;
    SIM_COMMAND_METHODS;
};

// Work already handed to the script thread still runs before the end, so an eval just before this
// line is not lost.
struct Quit : NeverRefused {
    static constexpr Form kForms[] = {
        {"quit", "", "", "the program ends, once the script thread has run what it was handed"}};
    SIM_COMMAND_METHODS;
};

// One finger's entry on a touch line: "2:100,50.5" gives id 2, x 100 and y 50.5, in points and not
// pixels.
struct TouchPoint {
    int id = 0;  // the harness's touch id: one finger from down to up or cancel
    double x = 0;
    double y = 0;
};

// The line lists just the fingers that change. With fingers 1 and 2 down, "touch move 1:30,40"
// moves the first, and the second still takes part in the event where it was.
struct Touch : NeverRefused {
    static constexpr Form kForms[] = {
        {"touch", "", "down|move|up|cancel ID:X,Y ...",
         "one touch event, in points; fingers that stay down take part unchanged",
         "the touches of one platform event, in points on the screen; fingers that stay down take part unchanged; "
         "a touch that goes down on an overlay such as the assistant button goes to it, the rest to the game, at "
         "the spot of the game under the finger also while the game is moved above the keyboard"}};
    // One phase serves the whole line, so a finger going down and another going up need two touch
    // lines.
    oskit::TouchPhase phase = oskit::TouchPhase::Began;
    std::vector<TouchPoint> touches;
    SIM_COMMAND_METHODS;
};

struct Net : NeverRefused {
    static constexpr Form kForms[] = {{"net", "", "none|wifi|wwan", "the network changes"}};
    oskit::NetworkStatus network = oskit::NetworkStatus::NotReachable;
    SIM_COMMAND_METHODS;
};

// Not a plain switch: each line is one report, even when it repeats the state before it. Two
// "probe up" lines therefore initialise the game SDK twice.
struct Probe : NeverRefused {
    static constexpr Form kForms[] = {
        {"probe", "", "up|down",
         "the SDK's probe host is reported reachable or not (each line one report); each up initialises the game "
         "SDK with the bundle's ZUGameSDK.json",
         "the SDK's probe host is reported reachable or not, each line one report"}};
    bool up = false;
    SIM_COMMAND_METHODS;
};

struct MemoryWarning : NeverRefused {
    static constexpr Form kForms[] = {{"memory-warning", "", "", "the system warns of low memory"}};
    SIM_COMMAND_METHODS;
};

// Each motion line carries the whole reading: the parts it names over what the lines
// before it gave.
struct Motion : NeverRefused {
    // Both forms share the word and are read by this one struct. The second is written with
    // designated initialisers because it skips sub and sets moreWords, and C++ does not let one
    // brace list mix positions and names. Its moreWords lists the part names since ARGS shows just
    // the placeholder PART.
    static constexpr Form kForms[] = {
        {"motion", "", "none|flat", "no motion sensors, or lying flat and still",
         "the simulated motion sensors: none, or lying flat and still"},
        {.word = "motion",
         .args = "PART X,Y,Z ...",
         .help = "the sensors' reading changes: acceleration, gravity, rotation, attitude",
         .about = "a reading whose parts `acceleration`, `gravity`, `rotation` and `attitude` change",
         .moreWords = "acceleration gravity rotation attitude"}};
    // Kept apart from the reading because having no sensors differs from having sensors that
    // report a device at rest.
    bool available = true;
    // A full reading, not a change to one. After "motion gravity 0,0,-1", the line "motion
    // rotation 1,0,0" holds both the new rotation and the earlier gravity, so run can apply it
    // without looking back.
    oskit::DeviceMotion reading;
    SIM_COMMAND_METHODS;
};

// Matters to the commands that press OK themselves: under auto the program presses on its own, so
// a script that wants to see an alert or answer it by command chooses manual first.
struct Alerts : NeverRefused {
    static constexpr Form kForms[] = {
        {"alerts", "", "auto|manual", "the program presses OK on every alert (the default), or leaves them on screen",
         "whether the program presses \"OK\" on alerts, as by default, or leaves them on screen"}};
    bool hostPresses = true;
    SIM_COMMAND_METHODS;
};

// Here ok is the argument and not a sub, so read has to check it. The command has no fields, since
// it acts on whatever alert is on screen as it runs.
struct AlertOk {
    static constexpr const char* kRefusedWhen = "no alert is on screen";
    static constexpr Form kForms[] = {
        {"alert", "", "ok", "OK is pressed on the alert on screen", "press \"OK\" on the alert on screen"}};
    SIM_COMMAND_METHODS;
};

// A second spelling of "alert ok", with the same condition for refusal. A change in how one of
// them behaves has to be made in both to keep the two the same.
struct AlertDismiss {
    static constexpr const char* kRefusedWhen = "no alert is on screen";
    static constexpr Form kForms[] = {{"alert-dismiss", "", "", "the same as alert ok", "the same as `alert ok`"}};
    SIM_COMMAND_METHODS;
};

struct ToastTap {
    static constexpr const char* kRefusedWhen = "no toast is on screen";
    static constexpr Form kForms[] = {
        {"toast-tap", "", "", "the newest toast on screen is tapped", "tap the newest toast on screen"}};
    SIM_COMMAND_METHODS;
};

// The values run from 0 to 6, but 0, 5 and 6 name states that the application's interface does not
// turn to. They are still valid on a line, so a script can show that nothing turns.
struct Rotate : NeverRefused {
    static constexpr Form kForms[] = {
        {"rotate", "", "D",
         "the device turns: 1 portrait, 2 upside down, 3 and 4 landscape (0 unknown, 5 face up, 6 face down)",
         "the device turns: 1 portrait, 2 upside down, 3 and 4 landscape; 0 unknown, 5 face up and 6 face down are "
         "never taken"}};
    int orientation = 0;
    SIM_COMMAND_METHODS;
};

// Separate from rotate and with a narrower range, 0 to 4, as a status bar has no face up or face
// down.
struct StatusBar : NeverRefused {
    static constexpr Form kForms[] = {
        {"statusbar", "", "O", "the status bar's orientation becomes O (0-4)", "the status bar's orientation, 0 to 4"}};
    int orientation = 0;
    SIM_COMMAND_METHODS;
};

// Coming back takes two lines: foreground leaves the application inactive, and active completes
// the return. A script that stops after the first tests the state in between.
struct App : NeverRefused {
    static constexpr Form kForms[] = {
        {"app", "", "background|foreground|active",
         "the application goes to the background, comes back (inactive), becomes active",
         "the application goes to the background, comes back to the foreground, becomes active"}};
    enum Step { BACKGROUND, FOREGROUND, ACTIVE };
    Step step = ACTIVE;
    SIM_COMMAND_METHODS;
};

struct Interrupt : NeverRefused {
    static constexpr Form kForms[] = {{"interrupt", "", "begin|end", "an audio interruption begins or ends",
                                       "an audio interruption, such as a call, begins or ends"}};
    bool begins = true;
    SIM_COMMAND_METHODS;
};

// There is no form that takes this back, so it holds from its line to the end of the run. Put it
// after anything that needs the ambient category.
struct AudioSessionFailAmbient : NeverRefused {
    static constexpr Form kForms[] = {{"audio-session", "", "fail-ambient",
                                       "the audio session refuses the ambient category",
                                       "from then on the audio session refuses the ambient category"}};
    SIM_COMMAND_METHODS;
};

struct KeyboardShow : NeverRefused {
    static constexpr Form kForms[] = {{"keyboard", "show", "H", "the keyboard comes up, H points high",
                                       "the keyboard comes up, H points high, along the bottom of the screen"}};
    double height = 0;
    SIM_COMMAND_METHODS;
};

// A line of its own and not a height of 0 for "keyboard show". The sub is what tells the keyboard
// commands apart, and read leaves why empty for a line that belongs to another of them.
struct KeyboardHide : NeverRefused {
    static constexpr Form kForms[] = {{"keyboard", "hide", "", "the keyboard goes away"}};
    SIM_COMMAND_METHODS;
};

// inSummary shortens the summary of what the word takes: it shows lang there, where the default
// would be "lang en|zh-Hans|emoji".
struct KeyboardLang : NeverRefused {
    static constexpr Form kForms[] = {{.word = "keyboard",
                                       .sub = "lang",
                                       .args = "en|zh-Hans|emoji",
                                       .help = "the keyboard's language",
                                       .about = "the keyboard's language, `en` at first",
                                       .inSummary = "lang"}};
    std::string language;
    SIM_COMMAND_METHODS;
};

// A range outside the text is refused, while having no focused text is not: the command then does
// nothing and the script goes on.
struct KeyboardType {
    static constexpr const char* kRefusedWhen = "the range lies outside the focused text";
    static constexpr Form kForms[] = {
        {"keyboard", "type", "LOC LEN TEXT",
         "the user replaces LEN characters (UTF-16 units) at LOC of the focused text by TEXT (the rest of the line; "
         "\\n a line break, \\\\ a backslash; none deletes); nothing while no text is focused",
         "the user replaces LEN characters, counted in UTF-16 units, at LOC of the focused edit box's text by TEXT, "
         "the rest of the line (`\\n` a line break, `\\\\` a backslash, no TEXT deleting); the box's filter decides "
         "first; nothing happens while no box is focused"}};
    // Counted in UTF-16 units and not in visible characters. In a text of the letter a, one emoji
    // outside the basic plane and the letter b, the emoji is at location 1 with length 2, and b is
    // at location 3.
    size_t location = 0;
    size_t length = 0;
    // Empty is a valid value: the range is then deleted. With a length of 0 the text is inserted
    // and nothing is replaced.
    std::string text;
    SIM_COMMAND_METHODS;
};

// Set before the payment it is meant for, and good for one: after "store next failed" the next
// payment fails and the one after it is purchased.
struct StoreNext : NeverRefused {
    static constexpr Form kForms[] = {{"store", "next", "purchased|failed|deferred",
                                       "the store's outcome of the next payment",
                                       "the local store's outcome of the next payment; later ones are purchased"}};
    oskit::PaymentQueue::Outcome outcome = oskit::PaymentQueue::Outcome::Purchased;
    SIM_COMMAND_METHODS;
};

struct StoreCanPay : NeverRefused {
    static constexpr Form kForms[] = {{"store", "can-pay", "yes|no", "whether the device may pay"}};
    bool canPay = true;
    SIM_COMMAND_METHODS;
};

// The target stays a string until the command runs, because which view it means depends on what is
// on screen then. That is why a wrong name is a refusal and not a bad line.
struct Tap {
    static constexpr const char* kRefusedWhen =
        "the target is missing, hidden, disabled or covered, or names several views within reach";
    static constexpr Form kForms[] = {
        {"tap", "", "TARGET",
         "a finger down and up at the centre of the view on screen TARGET names: an identifier (a view without "
         "one: its class), @N (tag N) or a text shown (a label's, a button's title); one missing, hidden, disabled "
         "or covered is refused, and so is a name several views within reach share",
         "a finger down and up at the centre of the view on screen that TARGET names: its identifier, such as "
         "`payBtn`, or, for a view without one, its class name; `@N` for the view tagged N; or a text it shows, a "
         "label's or a button's title. A target that is missing, hidden (also faded out, clipped away or off "
         "screen), disabled or covered by a view in front that takes touches is refused with `tarkoBT: --sim line "
         "N: tap TARGET refused: missing|hidden|disabled|covered` and nothing happens ([refused "
         "commands](#refused-commands)); `covered` names the view the finger would reach in its place, with its "
         "kind, identifier, tag, text, screen and centre, such as `tap 账号登录 refused: covered by TCLoadingHUD in "
         "TCLoginVC at 512,384`. Of the views the name fits, those covered or not on screen do not count; "
         "when several others do (a finger could reach each, a disabled one too), the tap is refused as "
         "`ambiguous`, naming each with its kind, identifier, tag, text and centre, such as `tap 登录 refused: "
         "ambiguous: Button loginBtnClick \"登录\" at 195,422 (disabled); Label \"登录\" at 195,300`: name the one "
         "meant by what only it has"}};
    // An identifier, a class name, @N for a tag or a text shown. Covered views and those not on
    // screen are left out of the match, but a disabled one that a finger could reach counts, and
    // so can make a name ambiguous.
    std::string target;
    SIM_COMMAND_METHODS;
};

// Finds its target under the same conditions as tap. The travel is split into steps, so the views
// see moves in between and not one jump.
struct Drag {
    static constexpr const char* kRefusedWhen =
        "the target is missing, hidden, disabled or covered, or names several views within reach";
    static constexpr Form kForms[] = {{"drag", "", "TARGET DX,DY",
                                       "a finger down at the target, moved by DX,DY points in steps, lifted",
                                       "down at the target's centre, moved by DX,DY points in steps, up"}};
    std::string target;
    // Offsets from the target's centre, not a destination: from a centre at 100,200 the values
    // 30,-50 lift the finger at 130,150.
    double dx = 0, dy = 0;
    SIM_COMMAND_METHODS;
};

// The first half of a tap. The finger stays down until a release line names the same target, and
// other commands can run in between.
struct Press {
    static constexpr const char* kRefusedWhen =
        "the target is missing, hidden, disabled or covered, or names several views within reach";
    static constexpr Form kForms[] = {
        {"press", "", "TARGET", "a finger down at the target, held there",
         "a finger goes down at the target's centre and stays down (a held button, such as the emoji keyboard's "
         "delete key)"}};
    std::string target;
    SIM_COMMAND_METHODS;
};

// Refused when no finger is held as it runs, for instance because the press before it was itself
// refused. A release with no press line before it fails earlier, as a bad line.
struct Release {
    static constexpr const char* kRefusedWhen = "no finger is held on the target";
    static constexpr Form kForms[] = {
        {"release", "", "TARGET inside|outside",
         "the finger held on the target lifted there, or moved 100 points off and lifted",
         "the finger pressed on TARGET is lifted where it went down, or moved 100 points beside the target and "
         "lifted there; a release without its press, or a second press of a held target, is a bad line"}};
    std::string target;
    // Inside lifts the finger where it went down. Outside first moves it 100 points off, which is
    // how a script lets go of a button without pressing it.
    bool inside = true;
    SIM_COMMAND_METHODS;
};

// Scrolls before it taps, so a row out of sight is no reason for refusal, though a covered or
// disabled one is.
struct Row {
    static constexpr const char* kRefusedWhen =
        "the table or its row is missing, hidden, disabled or covered, or several views within reach have the "
        "table's name";
    static constexpr Form kForms[] = {
        {"row", "", "TABLE N", "row N (from 0) of the table is scrolled into view and tapped",
         "row N, from 0 over all sections, of the table is scrolled into view and tapped"}};
    std::string table;
    // Counts through the sections without starting again. With sections of 3 and 4 rows, row 4 is
    // the second row of the second section.
    size_t row = 0;
    SIM_COMMAND_METHODS;
};

// Gives a test the views as data, where snapshot gives a picture. A secure field shows its text's
// length in place of the text, so a comparison of its contents is not possible here.
struct Dump {
    static constexpr const char* kRefusedWhen = "the file cannot be written";
    static constexpr Form kForms[] = {
        {"dump", "", "FILE.json", "the windows and their views, back to front",
         "the windows back to front, the game's first, as `{\"windows\": [{\"level\", \"hidden\", \"root\": "
         "NODE}]}`; a NODE holds `kind`, `id`, `tag`, `screen` and `title` for a controller's view, `frame` on the "
         "screen, `hidden`, `alpha`, `enabled`, `selected`, `text` (for a secure field `textLength` instead), "
         "`strikethrough` (a label struck through), `placeholder`, `image`, `color`, `lines`, `rows`, `selection` "
         "(a text view's, `[location, length]` in UTF-16 units), `contentOffset` (a scroll view's, table view's or "
         "text view's `[x, y]`: how far its content is scrolled; negative while a list is pulled down past its "
         "top), `url`, `keyboardType` (the input bar `TCInputView`: 0 none, 1 the system keyboard, 2 the emoji "
         "keyboard), `pages` and `currentPage` (a page control) and `children`"}};
    std::string path;
    SIM_COMMAND_METHODS;
};

// Unlike wait, no real time has to pass: the clock jumps and the timers due catch up in order.
// Replies from a network still take real time, so a script that needs one has to follow this with
// wait or "sdk idle".
struct Advance {
    static constexpr const char* kRefusedWhen = "the main loop's clock cannot jump";
    static constexpr Form kForms[] = {
        {"advance", "", "S", "the main loop's clock jumps S seconds; every timer due fires at its own time, in order",
         "the main loop's clock jumps S seconds, and every timer due by then fires at its own time in order (a 2 s "
         "repeating timer 30 times over `advance 60`); the display refresh is not replayed and network replies "
         "still need `wait` (or, for the SDK's requests, `sdk idle`)"}};
    double seconds = 0;
    SIM_COMMAND_METHODS;
};

// The navigation delegate is asked before anything loads, so a command URL takes effect without a
// page behind it.
struct WebviewLink {
    static constexpr const char* kRefusedWhen = "no web view is on screen";
    static constexpr Form kForms[] = {
        {"webview", "link", "URL", "the frontmost web view follows a link to URL",
         "the frontmost web view follows a link to URL, its navigation delegate asked first (a command URL such as "
         "`zusdk://closeView` reaches the delegate without a page)"}};
    std::string url;
    SIM_COMMAND_METHODS;
};

// Goes to the page's own focused field and not to the text that "keyboard type" edits. The field
// has to have been focused first, for example by a tap.
struct WebviewType {
    static constexpr const char* kRefusedWhen = "no web view is on screen";
    static constexpr Form kForms[] = {
        {"webview", "type", "TEXT", "keys typed into the frontmost page's focused field (\\n Return, \\b Backspace)",
         "the keys of TEXT (the rest of the line after one space; `\\n` Return, `\\b` Backspace, `\\\\` a "
         "backslash) are typed into the field focused in the frontmost web view's page (tap the field first)"}};
    // Begins after one separator, so blanks typed at the start are part of the text. \b stands for
    // Backspace here, an escape that "keyboard type" does not list.
    std::string text;
    SIM_COMMAND_METHODS;
};

// With no page loading the condition holds at once, so the line is harmless where no web view is
// on screen and is not refused there.
struct WebviewIdle : NeverRefused {
    static constexpr Form kForms[] = {
        {"webview", "idle", "", "the next command waits until no web view has a page load in flight",
         "the next command runs once no web view has a page load in flight (pages come from loopback servers in "
         "tests)"}};
    SIM_COMMAND_METHODS;
};

struct SdkInit : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "init", "", "the platform SDK starts",
         "the platform SDK's start-up: its SDK information request, and the update notice when the reply names an "
         "update page"}};
    SIM_COMMAND_METHODS;
};

// Refused at run time, since the settings store decides whether it has the property and whether
// the text fits it.
struct SdkSet {
    static constexpr const char* kRefusedWhen = "the settings store has no such property, or the value does not fit it";
    static constexpr Form kForms[] = {
        {"sdk", "set", "KEY VALUE", "a property of the SDK's settings store",
         "a property of the SDK's settings store by name, as a login leaves it: `userName`, `passWord`, "
         "`loginStyle`, `xiaohao_id`, `iosWapBoxUrl`, ..."}};
    std::string key, value;
    SIM_COMMAND_METHODS;
};

// The brackets in the form make the JSON optional, so read has to accept a name alone. Whether the
// name and the inputs fit is settled as the command runs.
struct SdkShow {
    static constexpr const char* kRefusedWhen = "no SDK screen has the name, or the inputs do not fit it";
    static constexpr Form kForms[] = {
        {"sdk", "show", "NAME [JSON]",
         "an SDK screen alone on an SDK window of its own, JSON (an object) giving its inputs",
         "the SDK screen NAME alone on an SDK window of its own, the JSON object giving its inputs; a screen that is "
         "a view controller is the root of a `TCNavigationController` that a host controller on the window "
         "presents, so that the screen can close it; a few go on the top window instead. The screens are listed "
         "[below](#sdk-screens)"}};
    std::string name, json;
    SIM_COMMAND_METHODS;
};

// Needs an SDK navigation already showing, such as one that "sdk show" set up; it does not open a
// window of its own. A screen that is no view controller cannot be pushed and is refused.
struct SdkPush {
    static constexpr const char* kRefusedWhen =
        "no SDK screen that is a view controller has the name, or no SDK navigation shows";
    static constexpr Form kForms[] = {
        {"sdk", "push", "NAME [JSON]", "an SDK screen pushed onto the navigation of the newest SDK window",
         "the SDK screen NAME (a view controller) pushed onto the navigation shown on the newest SDK window"}};
    std::string name, json;
    SIM_COMMAND_METHODS;
};

struct SdkToast : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "toast", "TEXT", "the SDK's toast on the overlays' window",
         "the SDK's toast with TEXT (the rest of the line) on the overlays' window: the key window when it covers "
         "the screen, else the frontmost that does"}};
    std::string text;
    SIM_COMMAND_METHODS;
};

// Two kinds of failure stay apart. A value that is not text is refused: {"roleLevel": 12} is,
// {"roleLevel": "12"} is not. A role with one of its first five entries missing or empty runs and
// reports 2.
struct SdkRole {
    static constexpr const char* kRefusedWhen = "a value of the role is no text";
    static constexpr Form kForms[] = {
        {"sdk", "role", "JSON",
         "the game reports its role to the SDK (roleId, roleName, roleLevel, zoneId, zoneName, attach)",
         "the game reports its role: texts under `\"roleId\"`, `\"roleName\"`, `\"roleLevel\"`, `\"zoneId\"`, "
         "`\"zoneName\"`, `\"attach\"`; the result is the `sdk` event `{\"source\": \"TCmsSDK\", \"callback\": "
         "\"role\", \"args\": [N]}`: 1 accepted, 0 refused or the server not reached, 2 for a role with one of the "
         "first five missing or empty (nothing is sent)"}};
    std::string json;
    SIM_COMMAND_METHODS;
};

// Takes the path of a URL from another application, through the application delegate and the SDK
// facade, so it exercises that whole chain and not the URL routine alone.
struct SdkUrl : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "url", "URL", "another application opens this one with URL",
         "another application opens this one with URL: the application delegate hands it to the SDK facade, which "
         "passes it to the URL routine"}};
    std::string url;
    SIM_COMMAND_METHODS;
};

struct SdkOrientation : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "orientation", "", "the SDK is asked for the supported orientations",
         "the SDK's answer to the supported orientations, as the `sdk` event `{\"source\": \"TCmsSDK\", "
         "\"callback\": \"orientation\", \"args\": [MASK]}`"}};
    SIM_COMMAND_METHODS;
};

struct SdkLogout : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "logout", "", "the game logs the player out of the platform",
         "the game logs the player out of the platform: the helper button hides, the timer stops, the logout "
         "request goes out, the next login window does not log in by itself"}};
    SIM_COMMAND_METHODS;
};

// The result comes later as an event, so the end of this command does not mean that the player is
// logged in.
struct SdkLogin : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "login", "", "the game opens the platform login; its success and failed come as sdk events",
         "the game opens the platform login; its success is the `sdk` event `{\"source\": \"TCmsSDK\", "
         "\"callback\": \"success\", \"args\": {\"loginTime\", \"userName\", \"sign\", \"rzStatus\"}}` (the sign as "
         "its length), each failure `{\"callback\": \"failed\", \"args\": [CODE, MESSAGE]}`"}};
    SIM_COMMAND_METHODS;
};

// The amount has to be text as well: {"money": "6"} passes and {"money": 6} is refused. The
// outcome arrives as an event, as it does for a login.
struct SdkPay {
    static constexpr const char* kRefusedWhen = "a value of the order is no text";
    static constexpr Form kForms[] = {
        {"sdk", "pay", "JSON",
         "the game opens the platform cashier (roleid, money, serverid, productName, productDesc, attach)",
         "the game opens the platform cashier for an order: texts under `\"roleid\"`, `\"money\"` (yuan), "
         "`\"serverid\"`, `\"productName\"`, `\"productDesc\"`, `\"attach\"`; its outcomes are the `sdk` events "
         "`{\"source\": \"TCmsSDK\", \"callback\": \"success\", \"args\": [MESSAGE, MONEY]}` and `{\"callback\": "
         "\"failed\", \"args\": [MESSAGE, CODE, MONEY]}`"}};
    std::string json;
    SIM_COMMAND_METHODS;
};

// Uses the facade the application installed when there is one and falls back to one of the
// harness's own, so it also works in a run where the application set none up.
struct SdkActivity {
    static constexpr const char* kRefusedWhen = "an input is of the wrong type";
    static constexpr Form kForms[] = {
        {"sdk", "activity", "JSON", "the game SDK facade opens its activity page (entryId, entryType, showScreen)",
         "the game SDK facade (the one the application installed, else one of the harness's own) opens the "
         "publisher's activity page on the game's window for the texts `\"entryId\"`, `\"entryType\"`, "
         "`\"showScreen\"`"}};
    std::string json;
    SIM_COMMAND_METHODS;
};

// Stronger than "webview idle": it also waits for requests that earlier replies set off and for
// the work they posted. A server silent for 30 seconds ends the wait with a line on standard
// error, so reaching the next command does not prove that every reply came.
struct SdkIdle : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "idle", "", "the next command waits until the SDK's requests are answered and its pages loaded",
         "the next command runs once nothing can start an SDK request by itself any more: a probe of the SDK's "
         "probe host under way has been answered (and the SDK started when it found the host), every SDK request "
         "sent so far (and those their replies sent in turn) has been answered and its callbacks have run, and so "
         "has everything else the main loop had to do at its time (bridge calls the script posted, what replies and "
         "screens that appeared posted, and so on), and every web page loading (such as an SDK screen's) has loaded "
         "or failed, as after `webview idle`; a server silent for 30 seconds lets it go on with a line on standard "
         "error (a page's load ends within its own bound, 120 seconds)"}};
    SIM_COMMAND_METHODS;
};

// Logs out and logs in as one request to the facade, so it covers the hand-over between the two,
// which "sdk logout" followed by "sdk login" would not.
struct SdkSwitchAccount : NeverRefused {
    static constexpr Form kForms[] = {
        {"sdk", "switch-account", "",
         "the game asks the game SDK to switch accounts: logged out, the login opens for another one, which reaches "
         "the game as a login's result",
         "the game asks the SDK facade to switch the player's account: it logs out of the platform and the "
         "publisher and opens the platform login again; the new login reaches the game's `loginSuccessCallBack` as "
         "a login does, and the facade's messages are `sdk` events of the source `ZUGameSDK`"}};
    SIM_COMMAND_METHODS;
};

struct Alipay : NeverRefused {
    static constexpr Form kForms[] = {
        {"alipay", "", "STATUS [MEMO]", "the Alipay app returns with its result",
         "the Alipay app returns to this one: `TevCmsAliPayScheme<game id>://safepay?resultStatus=STATUS&memo=MEMO` "
         "(MEMO the rest of the line) goes to the URL routine the way `sdk url` does"}};
    // The memo is optional and takes the rest of the line, spaces included, so the status has to
    // come first.
    std::string status, memo;
    SIM_COMMAND_METHODS;
};

// Saving is allowed until a line says otherwise, so a script needs this only to test a refusal by
// the user or to lift one.
struct Photos : NeverRefused {
    static constexpr Form kForms[] = {
        {"photos", "", "allow|deny",
         "whether the user lets the application save to the photo album (<home>/Library/Photos/)",
         "whether the user lets the application save pictures to the photo album (allowed at first)"}};
    bool allowed = true;
    SIM_COMMAND_METHODS;
};

// One string carries both settings: a filled one turns tracking on with that identifier, and no
// separate flag exists that could disagree with it.
struct DeviceIdfa : NeverRefused {
    static constexpr Form kForms[] = {{"device", "idfa", "UUID|off",
                                       "advertising tracking on with that identifier, or off",
                                       "advertising tracking on with that identifier, or off, as it is at start"}};
    std::string uuid;  // empty: off
    SIM_COMMAND_METHODS;
};

#undef SIM_COMMAND_METHODS

}  // namespace sim
