#pragma once
// Stands in for a person looking at the screen and touching it: finds a view on screen by
// its name (accessibility identifier, or class name when it has none), its tag ("@N")
// or the text it shows; taps, drags, presses and releases it through the touch
// dispatcher, as a finger would; and writes what the windows show as JSON. Used by the
// harness (tarkoBT --sim "tap", "drag", "press", "release", "row", "dump") and by tests. It sees only shown windows
// (Window::windows()). A secure field's text never leaves it: dumps give its length.
// Main thread only.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "oskit/TouchDispatcher.h"
#include "oskit/View.h"

namespace oskit {

class WebView;

class ScreenDriver {
public:
    // The dispatcher is borrowed and outlives the driver.
    explicit ScreenDriver(TouchDispatcher& dispatcher) : m_kDispatcher(dispatcher) {}

    enum class Refusal { None, Missing, Hidden, Disabled, Covered, Ambiguous };
    // "missing", "hidden", "disabled", "covered", "ambiguous" ("" for None).
    static const char* refusalName(Refusal refusal);

    struct Found {
        View* view = nullptr;
        Point at;  // the centre of what shows of the view, on the screen
        Refusal refusal = Refusal::Missing;
        // Ambiguous: every view the target names that a finger could reach, front to back.
        std::vector<View*> alike;
        // Covered: the view the finger would reach in its place.
        View* cover = nullptr;
    };
    // The view on screen that the target names, with where a finger would go down on it,
    // or why a finger cannot: none there, none showing (hidden, faded out, clipped away
    // or off screen), disabled (itself or an ancestor), covered by a view in front that
    // takes the touch (the cover), or ambiguous: several that show are within a finger's
    // reach (a disabled one among them), and which one is meant is not guessed. Of views
    // that show, only the one a finger reaches counts; with none, the frontmost.
    Found find(const std::string& target);
    // The views of an ambiguous target, or the view that covers a covered one, as a
    // refusal names them: kind, identifier, tag, text and where each lies, such as
    // `Button @11 "账号登录" at 150,229 (disabled)`; a cover also with the screen it
    // belongs to, such as `TCLoadingHUD in TCLoginVC at 512,384`.
    static std::string describe(const Found& found);

    // A finger down and up at the target's centre; the refusal when it cannot.
    Refusal tap(const std::string& target);
    // A finger down at the target's centre, moved by dx, dy in steps, and lifted.
    Refusal drag(const std::string& target, double dx, double dy);
    // A finger held on a view: its touch, and the view's frame on the screen as it went down.
    struct Held {
        std::shared_ptr<Touch> touch;
        Rect frame;
    };
    // A finger goes down at the target's centre and stays down; the refusal when it cannot.
    Refusal press(const std::string& target, Held& held);
    // The held finger is lifted where it went down (inside), or moved 100 points beside
    // the view's frame first and lifted there (outside).
    void release(const Held& held, bool inside);
    // Row n (from 0, over all sections in order) of the table the target names: scrolled
    // into view, then tapped at its centre. A row the table does not have is missing.
    Refusal tapRow(const std::string& table, size_t n);
    TouchDispatcher& dispatcher() { return m_kDispatcher; }

    // The frontmost web view on screen navigates to the URL as a tapped link would;
    // false when no web view shows.
    static bool followLink(const std::string& url);
    // The frontmost web view on screen; null when none shows.
    static WebView* frontWebView();

    // {"windows": [{"level", "hidden", "root": node}, ...]} back to front.
    static nlohmann::ordered_json dump();
    // Writes dump() to the file; false with the reason when it cannot be written.
    static bool writeDump(const std::string& path, std::string& error);
    // One view and its subviews.
    static nlohmann::ordered_json dumpView(const View& view);
    // The view's frame on the screen.
    static Rect screenFrame(const View& view);
    // What of the view shows on the screen (cut by its window, the screen and clipping
    // ancestors); empty (0 by 0) when nothing does or it is hidden.
    static Rect visibleFrame(const View& view);

    // A control of a screen that a player cannot bring wholly into sight: a button or a
    // text field of a shown window that shows and takes touches (neither it nor an
    // ancestor hidden, faded out, deaf to touches or folded away) but that lies off the
    // screen, under a navigation bar or a tab bar it is no part of, or outside a view
    // around it that cuts what it holds, however far the scroll views around it are
    // scrolled within their content sizes (those a drag can move: scrolling on). The
    // controls of no screen (an overlay such as the helper button, which rests half
    // beyond an edge) are not looked at.
    struct OutOfReach {
        std::string screen;   // the controller's class, or the name of the view that stands for a screen
        std::string control;  // its identifier, else its class name with its title or tag
        Rect frame;           // on the screen, as it lies
    };
    static std::vector<OutOfReach> controlsOutOfReach();

    // The views named `name` (their identifier) that show on their window, but over which
    // a window in front paints wholly (shown, its background fully opaque, their frame
    // within its own): nothing of them reaches the player. Each by the texts of its labels,
    // else its name.
    static std::vector<std::string> outOfSight(const std::string& name);

    // Where what a screen shows does not fit the area the bars of its containers leave:
    // a web view that lies partly under a shown navigation or tab bar (that part of its
    // page cannot be seen), the page of a tab bar controller that stops short of the bar
    // or, while the bar is hidden, of the bottom (a blank strip), and a cover (a view named
    // "cover") that leaves part of its window undimmed (a bar still takes touches).
    struct Misfit {
        std::string screen;  // as OutOfReach's
        std::string view;    // its identifier, else its class name
        std::string fault;   // "under a bar", "short of its area", "short of the window"
        Rect frame;          // on the screen, as it lies
    };
    static std::vector<Misfit> misfits();

private:
    TouchDispatcher& m_kDispatcher;
};

}  // namespace oskit
