// Finding, touching and dumping what the screen shows; see ScreenDriver.h.
#include "oskit/ScreenDriver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "oskit/Button.h"
#include "oskit/Device.h"
#include "oskit/DumpFields.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/NavigationController.h"
#include "oskit/RefreshControl.h"
#include "oskit/ScrollView.h"
#include "oskit/TabBarController.h"
#include "oskit/TableView.h"
#include "oskit/TextField.h"
#include "oskit/ViewController.h"
#include "oskit/WebView.h"
#include "oskit/Window.h"

namespace oskit {

namespace {

// Gives the part two rectangles share. {0,0,100,50} and {80,20,100,100} share {80,20,20,30};
// rectangles that merely touch along an edge share nothing and give the zero rectangle, which
// isEmpty() recognises.
Rect intersect(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const double x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool isEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

// The text a view shows, as the harness's targets name it: a label's, a button's title.
std::string shownText(const View& view) {
    // A view of another kind falls through to an empty string, which callers read as "shows no
    // text".
    if (const auto* label = dynamic_cast<const Label*>(&view)) return label->text();
    if (const auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    return {};
}

// Decides whether a target means this view. It may be "@" and a tag, the identifier (or the class
// name of a view that has none), or the text shown. find() and outOfSight() both reach it through
// collect().
bool names(const View& view, const std::string& target) {
    // A lone "@" is too short for a tag and is compared like any other target. Anything longer is
    // settled here: "@home" is never looked up as text, because the parse stops at "h" and the
    // match fails.
    if (target.size() > 1 && target[0] == '@') {
        char* end = nullptr;
        const long tag = std::strtol(target.c_str() + 1, &end, 10);
        // The whole rest must be a number, so "@12a" fails. Tag 0 counts as untagged, as it does
        // in dumpView(), so "@0" matches nothing.
        return end != nullptr && *end == '\0' && tag != 0 && view.tag() == tag;
    }
    // A view with an identifier no longer answers to its class name, so a class name finds only
    // views nobody has named.
    if (!view.accessibilityIdentifier().empty()) {
        if (view.accessibilityIdentifier() == target) return true;
    } else if (target == view.className()) {
        return true;
    }
    // Without the test for an empty target, every view that shows no text would match it.
    return !target.empty() && shownText(view) == target;
}

// The views of the shown windows, back to front (the order they are drawn in).
void collect(View& view, const std::string& target, std::vector<View*>& out) {
    // A view is added before its subviews, so later entries lie further in front. Hidden views are
    // added too, which lets find() tell a hidden target from a missing one.
    if (names(view, target)) out.push_back(&view);
    for (const auto& sub : view.subviews()) collect(*sub, target, out);
}

// With neither mark present find_first_of gives npos and the whole string is kept; "page?x=1#top"
// becomes "page".
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// Whether a lies within b, give or take a rounding.
bool within(const Rect& a, const Rect& b) {
    constexpr double kSlack = 0.01;
    return a.x >= b.x - kSlack && a.y >= b.y - kSlack && a.x + a.width <= b.x + b.width + kSlack &&
           a.y + a.height <= b.y + b.height + kSlack;
}

// Where the view lies among the subviews of its parent (the later, the more in front).
size_t indexIn(const View& parent, const View& child) {
    const auto& subs = parent.subviews();
    for (size_t i = 0; i < subs.size(); ++i) {
        // Compared by address, so only a direct subview is found; openArea() passes no other kind,
        // and the 0 below is just a fallback.
        if (subs[i].get() == &child) return i;
    }
    return 0;
}

// Where on the screen the control can be seen: the screen less the navigation bars and
// tab bars in front of the pages of the containers it lies in (a cover laid over a bar,
// and what it holds, lie in front of it).
Rect openArea(const View& control) {
    // Starts from the full height and lets each bar narrow it. With nested containers the lowest
    // navigation bar edge and the highest tab bar edge win.
    double top = 0, bottom = Screen::main().height();
    const View* below = &control;  // the ancestor of the control that v holds
    for (const View* v = control.superview(); v != nullptr; below = v, v = v->superview()) {
        ViewController* owner = v->viewController();
        const View* bar = nullptr;
        bool atTheFoot = false;
        if (auto* nav = dynamic_cast<NavigationController*>(owner)) {
            bar = nav->navigationBar().get();
        } else if (auto* tabs = dynamic_cast<TabBarController*>(owner)) {
            bar = tabs->tabBar().get();
            atTheFoot = true;
        }
        // The bar counts only where it sits directly in this container's view, since the order
        // test below compares siblings. A control inside the bar is not cut off by it.
        if (bar == nullptr || bar->isHidden() || bar->superview() != v || control.isDescendantOf(*bar)) continue;
        if (indexIn(*v, *below) > indexIn(*v, *bar)) continue;  // in front of the bar
        const Rect f = ScreenDriver::screenFrame(*bar);
        // On a screen 568 high, a navigation bar ending at 64 and a tab bar starting at 519 leave
        // an area from y 64 with height 455.
        if (atTheFoot) {
            bottom = std::min(bottom, f.y);
        } else {
            top = std::max(top, f.y + f.height);
        }
    }
    return {0, top, Screen::main().width(), std::max(0.0, bottom - top)};
}

// Along one axis, the offset nearest the current one that shows [pos, pos + length) of
// a scroll view's content within [start, start + span) of its bounds; the current one
// when none does.
double offsetShowing(double pos, double length, double start, double span, double current, double most) {
    // The piece fits when offset <= pos - start and offset >= pos + length - start - span. For pos
    // 500, length 40, start 64, span 300 and most 400, the range is 176 to 400, so a current
    // offset of 0 becomes 176.
    const double low = std::max(0.0, pos + length - start - span), high = std::min(most, pos - start);
    // The range is empty when the piece is longer than the span or lies beyond what can be
    // scrolled. This is tested first because std::clamp is undefined when its low bound exceeds
    // its high one.
    return low > high ? current : std::clamp(current, low, high);
}

// Whether the control can be brought wholly into the open part of the screen by
// scrolling the scroll views around it, with nothing around it cutting it off.
bool inReach(const View& control) {
    // Walks from the control up to the window, carrying its rectangle from one coordinate system
    // to the next. Nothing is scrolled: the offsets are worked out on paper, so the screen stays
    // as it is.
    const Rect open = openArea(control);
    Rect r = control.frame();  // in the coordinates of v
    for (const View* v = control.superview(); v != nullptr;) {
        const auto* scroll = dynamic_cast<const ScrollView*>(v->superview());
        if (scroll != nullptr && scroll->contentView().get() == v) {
            // r lies in the content: scrolled to show it in the open part of the scroll
            // view, taken along each axis by itself (a scroll view around this one may
            // bring it onto the screen along the other).
            const Rect place = ScreenDriver::screenFrame(*scroll);
            const Rect size = scroll->bounds();
            // These four edges bound the part of the scroll view inside the open area, in the
            // scroll view's own coordinates. A scroll view at y 0 under a bar ending at 64 gets
            // top 64.
            const double left = std::max(0.0, open.x - place.x), top = std::max(0.0, open.y - place.y);
            const double right = std::min(size.width, open.x + open.width - place.x);
            const double bottom = std::min(size.height, open.y + open.height - place.y);
            Point offset = scroll->contentOffset();
            // With scrolling switched off the present offset stands, and the control must already
            // be in view.
            if (scroll->isScrollEnabled()) {
                const Point most = scroll->maximumContentOffset();
                offset = {offsetShowing(r.x, r.width, left, std::max(0.0, right - left), offset.x, most.x),
                          offsetShowing(r.y, r.height, top, std::max(0.0, bottom - top), offset.y, most.y)};
            }
            // The offset takes the content to the scroll view's coordinates in place of the
            // content view's frame. Going on with v = scroll then makes the next round treat the
            // scroll view as an ordinary ancestor, or as the content of an outer one.
            r.x -= offset.x;
            r.y -= offset.y;
            v = scroll;
            continue;
        }
        // Must come before v's frame is added: r and v->bounds() are both in v's coordinates only
        // here.
        if (v->clipsToBounds() && !within(r, v->bounds())) return false;
        r.x += v->frame().x;
        r.y += v->frame().y;
        v = v->superview();
    }
    // The window's frame has been added by now, so r is in screen coordinates like the open area.
    return within(r, open);
}

// The shown controls under the view that take touches. A view that cuts what it holds
// and has no size (a row folded away) shows none.
void collectControls(View& view, std::vector<View*>& out) {
    // Returning here drops the whole subtree, since whatever it holds is equally unseen or
    // untouchable. A disabled control is still collected, because isEnabled() is not asked.
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return;
    if (view.clipsToBounds() && (view.frame().width <= 0 || view.frame().height <= 0)) return;
    const bool control = dynamic_cast<Button*>(&view) != nullptr || dynamic_cast<TextField*>(&view) != nullptr;
    // A control without size is left out, but its subviews are still searched.
    if (control && view.frame().width > 0 && view.frame().height > 0) out.push_back(&view);
    for (const auto& sub : view.subviews()) collectControls(*sub, out);
}

// The screen a view belongs to: the nearest controller that is one, or view that stands
// for one; a navigation bar's views belong to the top of its navigation. None for the
// views of no screen, such as an overlay on a window of its own.
std::string screenOf(const View& view) {
    for (const View* v = &view; v != nullptr; v = v->superview()) {
        // The walk goes upwards, so the nearest answer wins, and on the same view a name set on
        // the view comes before its controller.
        if (!v->screenName().empty()) return v->screenName();
        if (const ViewController* owner = v->viewController(); owner != nullptr && owner->isScreen()) {
            return owner->className();
        }
        auto* nav =
            v->superview() != nullptr ? dynamic_cast<NavigationController*>(v->superview()->viewController()) : nullptr;
        // The bar hangs beside the pages and not inside them, so going further up from it would
        // never meet the page it serves.
        if (nav != nullptr && v == nav->navigationBar().get() && nav->topViewController() != nullptr) {
            return nav->topViewController()->className();
        }
    }
    return {};
}

// Prefers the identifier, then the class name with the quoted text, then the class name with "@"
// and the tag. A control that shows text is named without its tag.
std::string controlName(const View& control) {
    if (!control.accessibilityIdentifier().empty()) return control.accessibilityIdentifier();
    std::string name = control.className();
    if (const std::string text = shownText(control); !text.empty()) return name + " \"" + text + "\"";
    if (control.tag() != 0) name += " @" + std::to_string(control.tag());
    return name;
}

}  // namespace

// There is no default case, so compilers that check enum switches can point out a new value that
// has no name. The return after the switch serves values outside the enum.
const char* ScreenDriver::refusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::None: return "";
        case Refusal::Missing: return "missing";
        case Refusal::Hidden: return "hidden";
        case Refusal::Disabled: return "disabled";
        case Refusal::Covered: return "covered";
        case Refusal::Ambiguous: return "ambiguous";
    }
    return "";
}

// Only the origin is converted; the size is taken from the view's frame. The result ignores
// clipping and may lie off the screen, unlike visibleFrame().
Rect ScreenDriver::screenFrame(const View& view) {
    const Point origin = view.convertToWindow({0, 0});
    return {origin.x, origin.y, view.frame().width, view.frame().height};
}

// Accounts for the screen edge, hidden ancestors and clipping, but not for views lying in front.
// Callers that care about those ask the dispatcher or compare windows themselves.
Rect ScreenDriver::visibleFrame(const View& view) {
    Rect shown = screenFrame(view);
    shown = intersect(shown, {0, 0, Screen::main().width(), Screen::main().height()});
    for (const View* v = &view; v != nullptr; v = v->superview()) {
        // Checked for the view and every ancestor, since one hidden or nearly transparent ancestor
        // hides everything in it.
        if (v->isHidden() || v->alpha() < 0.01) return {};
        // The window cuts what it holds; so does any ancestor that clips.
        const bool cuts = v != &view && (v->clipsToBounds() || v->superview() == nullptr);
        // The view's own clipping is not counted, because it cuts what the view holds and not the
        // view.
        if (cuts) shown = intersect(shown, screenFrame(*v));
        if (isEmpty(shown)) return {};
    }
    return shown;
}

// Gathers the touchable controls of the shown windows and keeps those that belong to a screen and
// that inReach() rejects. The frame reported is where the control lies now, before any scrolling.
std::vector<ScreenDriver::OutOfReach> ScreenDriver::controlsOutOfReach() {
    std::vector<View*> controls;
    for (const auto& window : Window::windows()) {
        if (!window->isHidden()) collectControls(*window, controls);
    }
    std::vector<OutOfReach> out;
    for (const View* control : controls) {
        const std::string screen = screenOf(*control);
        if (!screen.empty() && !inReach(*control)) {
            out.push_back({screen, controlName(*control), screenFrame(*control)});
        }
    }
    return out;
}

// Finds views with this identifier that would show but lie wholly behind a window further forward,
// and returns their texts.
std::vector<std::string> ScreenDriver::outOfSight(const std::string& name) {
    const std::vector<std::shared_ptr<Window>> windows = Window::windows();
    std::vector<std::string> out;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isHidden()) continue;
        std::vector<View*> named;
        collect(*windows[i], name, named);
        for (View* view : named) {
            // collect() also matches class names and texts, so the identifier is compared again.
            if (view->accessibilityIdentifier() != name) continue;  // named by its text
            const Rect shown = visibleFrame(*view);
            if (isEmpty(shown)) continue;
            bool covered = false;
            for (size_t j = i + 1; j < windows.size() && !covered; ++j) {
                const Window& front = *windows[j];
                // One window must cover the visible part alone, with full alpha and an opaque
                // background of its own. Two windows hiding half each do not count, nor do the
                // views a window holds.
                covered = !front.isHidden() && front.alpha() >= 1 && front.backgroundColor().alpha >= 1 &&
                          within(shown, front.frame());
            }
            if (!covered) continue;
            std::string texts;
            // A std::function, since the lambda has to call itself for the subviews.
            std::function<void(const View&)> walk = [&](const View& v) {
                if (const std::string text = shownText(v); !text.empty()) texts += (texts.empty() ? "" : " ") + text;
                for (const auto& sub : v.subviews()) walk(*sub);
            };
            walk(*view);
            // A view without any text is still reported, under the identifier it was asked for.
            out.push_back(texts.empty() ? name : texts);
        }
    }
    return out;
}

// Walks every shown window and reports three layout faults: a web view reaching under a bar, a tab
// page ending above its area, and a cover that leaves part of its window open. One view can be
// reported for more than one of them.
std::vector<ScreenDriver::Misfit> ScreenDriver::misfits() {
    std::vector<Misfit> out;
    const auto add = [&out](const View& view, const std::string& screen, const char* fault) {
        const std::string name = view.accessibilityIdentifier().empty() ? view.className() : view.accessibilityIdentifier();
        out.push_back({screen, name, fault, screenFrame(view)});
    };
    std::function<void(View&, const Window&)> walk = [&](View& view, const Window& window) {
        if (view.isHidden() || view.alpha() < 0.01) return;
        if (dynamic_cast<WebView*>(&view) != nullptr && !isEmpty(visibleFrame(view))) {
            const Rect open = openArea(view), at = screenFrame(view);
            // The whole frame is compared, not the visible part, and only vertically. Under a
            // navigation bar ending at 64, a web view starting at 20 is reported.
            if (at.y < open.y - 0.01 || at.y + at.height > open.y + open.height + 0.01) {
                add(view, screenOf(view), "under a bar");
            }
        }
        if (auto* tabs = dynamic_cast<TabBarController*>(view.viewController()); tabs != nullptr) {
            ViewController* page = tabs->selectedViewController();
            const std::shared_ptr<View>& bar = tabs->tabBar();
            // A page not yet loaded has nothing to measure. Its view must sit directly in this
            // one, so that its frame and the bar's are in the same coordinates.
            if (page != nullptr && page->isViewLoaded() && page->view()->superview() == &view) {
                const double end = bar->isHidden() ? view.bounds().height : bar->frame().y;
                const Rect f = page->view()->frame();
                // Only a gap is a fault: with the bar at 519 a page ending at 460 is reported,
                // while one that runs on beneath the bar is not.
                if (f.y + f.height < end - 0.01) {
                    auto* nav = dynamic_cast<NavigationController*>(page);
                    // For a navigation the page on top is named, as the container's own name would
                    // not tell which screen is short.
                    ViewController* top = nav != nullptr ? nav->topViewController() : page;
                    add(*page->view(), top != nullptr ? top->className() : page->className(), "short of its area");
                }
            }
        }
        // The order of the arguments matters: the window has to lie within the visible part of the
        // cover, not the other way round.
        if (view.accessibilityIdentifier() == "cover" && !within(window.frame(), visibleFrame(view))) {
            add(view, screenOf(view), "short of the window");
        }
        for (const auto& sub : view.subviews()) walk(*sub, window);
    };
    for (const auto& window : Window::windows()) {
        if (!window->isHidden()) walk(*window, *window);
    }
    return out;
}

// Settles on one view and the point to touch, or a reason why not. The reasons are tried in a
// fixed order: missing, hidden, ambiguous, disabled, covered. A disabled view that is also covered
// is therefore called disabled.
ScreenDriver::Found ScreenDriver::find(const std::string& target) {
    std::vector<View*> candidates;
    for (const auto& window : Window::windows()) {
        if (!window->isHidden()) collect(*window, target, candidates);
    }
    Found found;
    if (candidates.empty()) return found;  // missing
    // Those that show, front to back, with where a finger would go down on each; and of
    // them those the finger would reach: the view, one of its subviews or, for a view
    // that takes no touches (a label), the ancestor that takes them in its place.
    std::vector<std::pair<View*, Point>> shown, reached;
    // Walked backwards, so the first entry of either list is the frontmost.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Rect frame = visibleFrame(**it);
        if (isEmpty(frame)) continue;
        // The middle of the visible part, not of the frame. A button at y 540 and 60 high on a
        // screen 568 high is touched at y 554, while its own middle at 570 would be off the
        // screen.
        const Point at = frame.center();
        shown.emplace_back(*it, at);
        View* hit = m_kDispatcher.viewAt(at);
        if (hit != nullptr && (hit->isDescendantOf(**it) || (*it)->isDescendantOf(*hit))) reached.emplace_back(*it, at);
    }
    if (shown.empty()) {
        found.refusal = Refusal::Hidden;
        return found;
    }
    // Only views a finger would reach compete; a second match that is covered does not make the
    // target ambiguous.
    if (reached.size() > 1) {
        found.refusal = Refusal::Ambiguous;
        for (const auto& [view, at] : reached) found.alike.push_back(view);
    }
    // The view is set even when the result is a refusal, so callers must test the refusal before
    // they touch anything.
    std::tie(found.view, found.at) = reached.empty() ? shown.front() : reached.front();
    if (found.refusal == Refusal::Ambiguous) return found;
    // A disabled ancestor disables the target too.
    for (const View* v = found.view; v != nullptr; v = v->superview()) {
        if (!v->isEnabled()) {
            found.refusal = Refusal::Disabled;
            return found;
        }
    }
    if (reached.empty()) {
        found.refusal = Refusal::Covered;
        // May be null when nothing takes a touch at that point; describe() then names no cover.
        found.cover = m_kDispatcher.viewAt(found.at);
        return found;
    }
    found.refusal = Refusal::None;
    return found;
}

// Puts the views behind a refusal into words: the one that covers the target, or else all the
// equally good matches, separated by "; ". For other results the string is empty.
std::string ScreenDriver::describe(const Found& found) {
    // Kind, identifier, tag and text, then where the view lies.
    const auto named = [](const View& view) {
        std::string out = view.className();
        if (!view.accessibilityIdentifier().empty()) out += " " + view.accessibilityIdentifier();
        if (view.tag() != 0) out += " @" + std::to_string(view.tag());
        if (const std::string text = shownText(view); !text.empty()) out += " \"" + text + "\"";
        return out;
    };
    const auto at = [](const View& view) {
        const Point p = visibleFrame(view).center();
        // Gives the middle of the visible part in whole points, the same place find() would touch.
        return " at " + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    };
    if (found.cover != nullptr) {
        const std::string screen = screenOf(*found.cover);
        return named(*found.cover) + (screen.empty() ? "" : " in " + screen) + at(*found.cover);
    }
    std::string out;
    for (const View* view : found.alike) {
        if (!out.empty()) out += "; ";
        out += named(*view) + at(*view);
        bool enabled = true;
        for (const View* v = view; v != nullptr; v = v->superview()) enabled = enabled && v->isEnabled();
        if (!enabled) out += " (disabled)";
    }
    return out;
}

ScreenDriver::Refusal ScreenDriver::tap(const std::string& target) {
    const Found found = find(target);
    if (found.refusal == Refusal::None) m_kDispatcher.tap(found.at);
    return found.refusal;
}

// Sends a complete touch: down, ten even moves, up. Nothing is sent when find() refuses.
ScreenDriver::Refusal ScreenDriver::drag(const std::string& target, double dx, double dy) {
    const Found found = find(target);
    if (found.refusal != Refusal::None) return found.refusal;
    constexpr int kSteps = 10;
    // The same Touch object serves every phase, and the event holds a pointer to it, so moving it
    // updates what the event shows.
    auto touch = std::make_shared<Touch>(found.at.x, found.at.y);
    const TouchEvent event{{touch}};
    m_kDispatcher.dispatch(TouchPhase::Began, {touch}, event);
    for (int i = 1; i <= kSteps; ++i) {
        // Each position is worked out from the starting point, so rounding does not add up. For dx
        // 50 the steps are at 5, 10 and so on up to exactly 50.
        touch->moveTo(found.at.x + dx * i / kSteps, found.at.y + dy * i / kSteps, TouchPhase::Moved);
        m_kDispatcher.dispatch(TouchPhase::Moved, {touch}, event);
    }
    // The finger is lifted where the last move left it.
    touch->moveTo(found.at.x + dx, found.at.y + dy, TouchPhase::Ended);
    m_kDispatcher.dispatch(TouchPhase::Ended, {touch}, event);
    return Refusal::None;
}

// Puts a finger down and leaves it there; release() must be given the same Held to end the touch.
// After a refusal held is left as it was.
ScreenDriver::Refusal ScreenDriver::press(const std::string& target, Held& held) {
    const Found found = find(target);
    if (found.refusal != Refusal::None) return found.refusal;
    held.touch = std::make_shared<Touch>(found.at.x, found.at.y);
    // Kept from the moment of the press, so release() needs no pointer to the view, which may have
    // moved or gone by then.
    held.frame = screenFrame(*found.view);
    m_kDispatcher.dispatch(TouchPhase::Began, {held.touch}, TouchEvent{{held.touch}});
    return Refusal::None;
}

void ScreenDriver::release(const Held& held, bool inside) {
    // No touch was begun, so there is none to end.
    if (!held.touch) return;
    double x = held.touch->x();
    if (!inside) {
        // Well beside the view (past a touch area larger than its frame): on the right,
        // or on the left where the screen ends first. The finger is lifted there with no
        // move on the way, which a scroll view around the view would take for a drag.
        constexpr double kAway = 100;
        const Rect& f = held.frame;
        const double right = f.x + f.width + kAway;
        // On a screen 320 wide, a view at x 200 and 80 wide would give 380, past the edge, so the
        // finger goes to x 100 instead. The height stays that of the press.
        x = right < Screen::main().width() ? right : f.x - kAway;
    }
    held.touch->moveTo(x, held.touch->y(), TouchPhase::Ended);
    m_kDispatcher.dispatch(TouchPhase::Ended, {held.touch}, TouchEvent{{held.touch}});
}

ScreenDriver::Refusal ScreenDriver::tapRow(const std::string& table, size_t n) {
    Found found = find(table);
    auto* tableView = dynamic_cast<TableView*>(found.view);
    // Something was found but it is not a table, which overrides any other refusal. Past the next
    // test tableView is therefore never null.
    if (found.view != nullptr && tableView == nullptr) found.refusal = Refusal::Missing;
    if (found.refusal != Refusal::None) return found.refusal;
    const std::optional<IndexPath> path = tableView->indexPathOfRow(n);
    if (!path) return Refusal::Missing;
    // Scrolling comes before the cell is fetched and measured, so a row that was out of view can
    // still be tapped.
    tableView->scrollToRowAtIndexPath(*path);
    const std::shared_ptr<TableViewCell> cell = tableView->cellForRowAtIndexPath(*path);
    if (!cell) return Refusal::Hidden;
    const Rect shown = visibleFrame(*cell);
    if (isEmpty(shown)) return Refusal::Hidden;
    View* hit = m_kDispatcher.viewAt(shown.center());
    // Stricter than find(): a touch that would go to an ancestor of the cell, such as the table,
    // counts as covered.
    if (hit == nullptr || !hit->isDescendantOf(*cell)) return Refusal::Covered;
    m_kDispatcher.tap(shown.center());
    return Refusal::None;
}

// Visits windows and subviews from back to front and lets each visible web view replace the one
// before, so the last one left is the frontmost. Null when none shows.
WebView* ScreenDriver::frontWebView() {
    WebView* front = nullptr;
    std::function<void(View&)> walk = [&](View& view) {
        if (auto* web = dynamic_cast<WebView*>(&view); web != nullptr && !isEmpty(visibleFrame(*web))) front = web;
        for (const auto& sub : view.subviews()) walk(*sub);
    };
    for (const auto& window : Window::windows()) {
        if (!window->isHidden()) walk(*window);
    }
    return front;
}

// True says only that a web view was there to take the link, not that a page was loaded.
bool ScreenDriver::followLink(const std::string& url) {
    WebView* front = frontWebView();
    if (front == nullptr) return false;
    front->followLink(url);
    return true;
}

bool ScreenDriver::writeDump(const std::string& path, std::string& error) {
    // Opening empties an existing file, so an earlier dump is lost even if the writing then fails.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "dump: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out << dump().dump(2) << "\n";
    // Closing writes out what is still buffered, so a full disk may show only now; the stream is
    // tested after it for that reason.
    out.close();
    if (!out) {
        error = "dump: cannot write " + path;
        return false;
    }
    return true;
}

// Describes a view and, by recursion, everything in it, hidden views included. Tag, identifier,
// title and the like are left out when they hold nothing, and the keys keep the order in which
// they are set here.
nlohmann::ordered_json ScreenDriver::dumpView(const View& view) {
    nlohmann::ordered_json node;
    node["kind"] = view.className();
    if (!view.accessibilityIdentifier().empty()) node["id"] = view.accessibilityIdentifier();
    if (view.tag() != 0) node["tag"] = view.tag();
    if (ViewController* controller = view.viewController()) {
        node["screen"] = controller->className();
        // The navigation item's title comes first; the controller's own is used when that is
        // empty.
        std::string title = controller->navigationItem().title;
        if (title.empty()) title = controller->title();
        if (!title.empty()) node["title"] = title;
    }
    const Rect f = screenFrame(view);
    node["frame"] = {f.x, f.y, f.width, f.height};
    node["hidden"] = view.isHidden();
    node["alpha"] = view.alpha();
    node["enabled"] = view.isEnabled();
    // The first kind that matches decides the fields, so "color" means the text colour for
    // buttons, labels and text views, and the background for views of no listed kind.
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        node["selected"] = button->isSelected();
        node["text"] = button->currentTitle();
        node["color"] = hexString(button->currentTitleColor());
        if (auto image = button->currentImage() ? button->currentImage() : button->currentBackgroundImage()) {
            node["image"] = image->name();
        }
    } else if (const auto* label = dynamic_cast<const Label*>(&view)) {
        node["text"] = label->text();
        node["color"] = hexString(label->textColor());
        node["lines"] = label->linesShown();
        if (label->isStrikethrough()) node["strikethrough"] = true;
    } else if (const auto* text = dynamic_cast<const TextView*>(&view)) {
        // For a secure entry only the length goes into the dump, never the text.
        if (text->isSecureTextEntry()) {
            node["textLength"] = text->text16().size();
        } else {
            node["text"] = text->text();
        }
        if (const auto* field = dynamic_cast<const TextField*>(&view)) node["placeholder"] = field->placeholder();
        node["color"] = hexString(text->textColor());
        const TextRange sel = text->selectedRange();
        node["selection"] = {sel.location, sel.length};
        node["contentOffset"] = {text->contentOffset().x, text->contentOffset().y};
    } else if (const auto* image = dynamic_cast<const ImageView*>(&view)) {
        if (image->image()) node["image"] = image->image()->name();
    } else if (const auto* web = dynamic_cast<const WebView*>(&view)) {
        // The query and fragment are cut off, so values carried in them do not reach the dump.
        node["url"] = withoutQuery(web->URL());
    } else if (const auto* table = dynamic_cast<const TableView*>(&view)) {
        node["rows"] = table->numberOfRows();
    } else if (const auto* refresh = dynamic_cast<const RefreshControl*>(&view)) {
        node["state"] = RefreshControl::stateName(refresh->state());
        node["text"] = refresh->currentTitle();
    } else if (view.backgroundColor().alpha > 0) {
        node["color"] = hexString(view.backgroundColor());
    }
    // Stands outside the chain above, so a view that matched a kind there and also scrolls gets
    // its offset as well.
    if (const auto* scroll = dynamic_cast<const ScrollView*>(&view)) {
        node["contentOffset"] = {scroll->contentOffset().x, scroll->contentOffset().y};
    }
    // Called after the common fields are set, so a view's own fields can add to them or replace
    // them.
    if (const auto* own = dynamic_cast<const DumpFields*>(&view)) own->dumpFields(node);
    // Made an array explicitly, so that a view without subviews gets an empty list and not null.
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const auto& sub : view.subviews()) children.push_back(dumpView(*sub));
    node["children"] = std::move(children);
    return node;
}

// Hidden windows are listed too, with their flag, although find() passes over them.
nlohmann::ordered_json ScreenDriver::dump() {
    nlohmann::ordered_json windows = nlohmann::ordered_json::array();
    for (const auto& window : Window::windows()) {
        // The JSON library reads a braced list of pairs that each begin with a string as an
        // object, so this adds one object with three keys.
        windows.push_back({{"level", window->windowLevel()}, {"hidden", window->isHidden()}, {"root", dumpView(*window)}});
    }
    return {{"windows", std::move(windows)}};
}

}  // namespace oskit
