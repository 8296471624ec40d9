#pragma once
// Who may send a page's own frame on: the engine's sandbox keeps the frames of other
// origins off it, and a rule, for the frames the sandbox cannot reach, tells a command
// the publisher's page asked for from one such a frame may have asked for.
//
// The guard, in a page that asks for it. Before any frame of the page goes on to a
// document (every navigation waits for guardFrames()), the top document's watcher
// sandboxes every <iframe> whose next document is of another origin than the top
// document's (its address's origin, a data: address's opaque one), in the top document,
// in its open shadow roots and in the documents of the publisher's own frames, at any
// depth: the page's own sandbox stays
// without its top-navigation tokens ("allow-top-navigation", and those that start so,
// whatever their case), and a frame the page left unsandboxed gets scripts, its own
// origin, forms, popups and modals. The engine reads a frame's sandbox as its document
// starts and refuses such a document, and every frame inside it, the top ("sandboxed,
// but the 'allow-top-navigation' flag is not set"): whatever it runs, whoever taps it.
// The attributes of the frames seen are watched, and put back at once when the page
// changes them. The publisher's own frames keep what the page gave them.
//
// The rule, for what the sandbox cannot reach: a document of another origin that starts
// in a frame the guard did not sandbox (an <object>, <embed> or <frame>, an <iframe> in a
// closed shadow root, a frame of the publisher's that went on to another origin's
// document, one whose guard could not run) is such a frame's, and the frame is pinned
// by the top document's watcher for as long as it is in the page, whatever document it
// shows. The engine lets it send the page on to the publisher's own site at any time,
// and anywhere once the player has touched it (or at once, when the page sandboxes it
// with allow-top-navigation or the view cannot see its element). So:
// - a navigation of the page's own frame to a command, asked for while the page holds a
//   pinned frame that the player touched or that needs no touch, may be that frame's:
//   doubt() says why;
// - a load of the page's own frame that the view did not ask for, started while the
//   page holds a pinned frame, may be that frame's: the document it gives, and every
//   one it leads to until the view loads one itself, is in doubt for its whole life.
// Until the top document's watcher has told of the frame of a document that starts, or
// that the player touches, or has counted the pins again after a pinned frame's document
// ended, nothing is decided: settled() is false, and the page's decisions wait. A
// document that ended before its frame was told of leaves what waited for it in doubt; a
// count the watcher could not give, every decision until the top document changes.
//
// What the page holds is told by a watcher of ours (watcherScript()), run in every
// document of the page before the page's own scripts, in a script world the page's
// scripts neither see nor reach: the top document starts; a document of another origin
// than the top one's, or inside one, starts, is touched by the player (trusted events
// only: a page cannot forge them) or ends. Such a document's watcher tells the top
// document's watcher too, with a message to the top window that the top's watcher stops
// before the page's listeners hear it: its source is the document's window, whatever
// frame holds it (the engine leaves frames in shadow roots out of the windows' frame
// lists). The top document's watcher keeps the guard and the pins, and tells of each
// frame.
//
// Engine thread only, as the page that owns it.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace oskit::web {

class TopNavigationRights {
public:
    // Runs a script in the top document's watcher world; done gets its result as text
    // (empty when the script could not run) and is never called when the page has gone.
    using Run = std::function<void(const std::string& script, std::function<void(const std::string&)> done)>;

    // The channel the watcher posts its messages on, and the script world it runs in.
    static constexpr const char* kChannel = "oskitDocument";
    static constexpr const char* kWorld = "oskit";
    // The watcher, run at the start of every document of the page; sandboxes: whether
    // it keeps the page's frames of other origins off the top (the guard), or only tells.
    static std::string watcherScript(bool sandboxes);

    // settled: called whenever nothing asked of the top document is owed any more.
    TopNavigationRights(Run run, std::function<void()> settled);

    // A message of the watcher (its JSON text); one it cannot read is dropped.
    void take(const std::string& message);
    // Sandboxes the frames the guard reaches; done once it has, or could not.
    void guardFrames(std::function<void()> done);
    // The page's own frame starts to load a document; own when the view asked for it.
    void pageLoadStarts(bool own);
    // The top document's watcher has not told of the frames waited for, and will not: they
    // are taken as frames it could not look at (its document may run no listener).
    void giveUp();
    // Every document of the page has gone (its web process ended).
    void clear();
    // Why a navigation of the page's own frame asked for now may be a frame's: empty when
    // only the publisher's documents may have asked for it. Meaningful once settled.
    std::string doubt() const;
    // Whether every question asked of the top documents has been answered.
    bool settled() const;
    // The top document's round: a navigation asked for while questions are open takes
    // doubt(round) once they are answered, in the settled callback (the top document may
    // have changed by then).
    uint64_t round() const;
    std::string doubt(uint64_t round) const;

private:
    // The top document's watcher's count of the frames pinned that are in the page, those
    // the player touched, those the page sandboxes with allow-top-navigation and those
    // whose element the view cannot see.
    struct Pins {
        unsigned pins = 0, touched = 0, sandboxed = 0, hidden = 0;
    };
    // What the watcher told of one top document.
    struct Round {
        uint64_t generation = 0;
        std::string top;  // the top document's watcher's name for it
        // Why a frame may have sent the page to the document (empty: it did not), or
        // whether that waits for the answers about the documents before.
        std::string led;
        bool ledWaits = false;
        // The documents in frames whose frame the top document's watcher has yet to tell
        // of, and the program's questions to it not yet answered.
        std::set<std::string> waiting;
        unsigned asking = 0;
        Pins pins;                // its last count
        bool unanswered = false;  // a question went unanswered: doubt till the top changes
        bool gone = false;        // a document ended before its frame was told of: doubt this round
        std::string origin;       // the origin of the frame pinned that matters most
    };
    void topStarts(const std::string& document);
    void ask(const std::string& script);
    void answered(uint64_t generation, const std::string& result);
    // The top document's watcher's count of the pins ("told", or its answer) is round's.
    static void takeCount(Round& round, const nlohmann::json& count);
    // Once nothing is owed, what waited is decided.
    void settle();
    // The rounds of documents gone, oldest first, then the top document's.
    std::vector<Round*> rounds();
    const Round* roundOf(uint64_t generation) const;
    static bool waits(const Round& round);
    // Why a load started while round holds what it holds may be a frame's; empty if not.
    static std::string ledBy(const Round& round);
    // Why a command asked for while round holds what it holds may be a frame's; empty if not.
    static std::string doubtOf(const Round& round);
    static std::string originText(const Round& round);

    Run m_fnRun;
    std::function<void()> m_fnSettled;
    Round m_kNow;  // of the top document
    uint64_t m_nGenerations = 0;
    // The rounds of top documents gone that still wait for something, oldest first.
    std::vector<Round> m_vLeft;
    // The doubt of the document the load of the page's frame that started last gives, or
    // whether it waits for what is owed.
    std::string m_sLoadLed;
    bool m_bLoadWaits = false;
};

}  // namespace oskit::web
