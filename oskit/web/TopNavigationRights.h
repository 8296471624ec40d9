#pragma once
// Who may have sent a page's own frame to an address: the rule that tells a command the
// publisher's page asked for from one that a frame it embeds may have asked for.
//
// The engine names the frame that navigates, never the one that asked, and the page's
// own frame can be sent on by a frame it embeds (its script's top.location, a link or a
// form aimed at "_top") in two cases:
// - the player has once touched the frame, or a frame inside it: from then on, for as
//   long as the frame is in the page, whatever document it shows (the engine keeps the
//   right with the frame, not with its document);
// - the page sandboxes the frame with "allow-top-navigation": without the player at all.
// The publisher's own documents (those of the top document's origin) may always ask.
// So a navigation of the page's frame asked for while the page holds a frame of another
// origin that the player touched, or a frame so sandboxed, may be that frame's: doubt()
// says why, and the page takes such a command for the frame's. A new top document
// starts clean, the frames of the one before gone with it, unless such a frame may have
// sent the page to it: its load started while the page was in doubt, and no document of
// the publisher's asked for it (the load's Referer, which a page may leave out but not
// forge, is not of the top document's origin). Such a document, and every one it leads
// to, is in doubt for its whole life: whatever it reports may be what the frame chose.
//
// What the page holds is told by a watcher of ours (watcherScript()), run in every
// document of the page before the page's own scripts, in a script world the page's
// scripts neither see nor reach: a document starts (its origin, whether it is the top
// one), the player's input reaches it (trusted events only: a page cannot forge them;
// a document whose sandbox forbids scripts, where no listener runs, counts as reached
// from its start) with its frame's way down from the top, it ends, the frames it embeds
// change (how
// many, how many sandboxed to navigate the top). A touched frame of another origin is
// pinned by the top document's watcher, which holds the frame's window (the same object
// whatever document the frame shows) until the frame is gone: the doubt lasts while a
// pinned frame is in the page, while a pin or a check of the pins has not answered, and
// until the top document changes when a frame could not be pinned.
//
// Engine thread only, as the page that owns it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace oskit::web {

class TopNavigationRights {
public:
    // Runs a script in the top document's watcher world; done gets its result as text
    // (and is never called when the script could not run or the page has gone).
    using Run = std::function<void(const std::string& script, std::function<void(const std::string&)> done)>;

    // The channel the watcher posts its messages on, and the script world it runs in.
    static constexpr const char* kChannel = "oskitDocument";
    static constexpr const char* kWorld = "oskit";
    // The watcher, run at the start of every document of the page.
    static const char* watcherScript();

    // settled: called once nothing asked of the top document is owed any more.
    TopNavigationRights(Run run, std::function<void()> settled);

    // A message of the watcher (its JSON text); one it cannot read is dropped.
    void take(const std::string& message);
    // The page's own frame starts to load a document: own when the view asked for it,
    // else referrer is the Referer the engine sends (empty when none).
    void pageLoadStarts(const std::string& referrer, bool own);
    // Every document of the page has gone (its web process ended).
    void clear();
    // Why a navigation of the page's own frame asked for now may be a frame's: empty when
    // only the publisher's documents may have asked for it.
    std::string doubt() const;
    // Whether every pin and check asked of the top document has been answered.
    bool settled() const { return m_nAsking == 0; }

private:
    struct Document {
        std::string origin;
        unsigned sandboxedFrames = 0;
    };
    void start(const std::string& document, bool top, const std::string& origin);
    void input(const std::string& document, const std::string& origin, const std::vector<std::string>& ancestors,
               const std::vector<unsigned>& path);
    void checkPins();
    bool publishers(const std::string& origin) const;
    // The last touched frame of another origin's, as a line says it.
    std::string touchedOrigin() const;
    // Whether a touched frame of another origin may be in the page.
    bool touchedInPage() const;
    // Whether a document of the page holds a frame sandboxed to navigate the top.
    bool sandboxedFrames() const;
    // The top document's watcher's answer to a pin or a check: the frames pinned that are
    // still in the page, or a negative number when the frame could not be pinned.
    void answered(uint64_t generation, const std::string& result);

    Run m_fnRun;
    std::function<void()> m_fnSettled;
    std::string m_sTop;        // the top document's watcher's name for it
    std::string m_sTopOrigin;  // its origin
    std::map<std::string, Document> m_vDocuments;
    // Bumped with each new top document: answers about the one before are dropped.
    uint64_t m_nGeneration = 0;
    unsigned m_nAsking = 0;        // pins and checks not yet answered
    unsigned m_nPinned = 0;        // touched frames of other origins still in the page
    bool m_bUnpinned = false;      // a touched frame could not be pinned: doubt until the top changes
    std::string m_sTouchedOrigin;  // the origin of the last touched frame of another origin
    // Why a frame may have sent the page to the top document (empty: it did not), and the
    // same of the load of the page's frame that started last, for the document it gives.
    std::string m_sLed;
    std::string m_sLoadLed;
};

}  // namespace oskit::web
