// Who may have sent a page's own frame to an address; see TopNavigationRights.h.
#include "oskit/web/TopNavigationRights.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <utility>

namespace oskit::web {

namespace {

// Posts, as JSON text on the channel:
//   {kind: "start", doc, top, origin}      the document starts;
//   {kind: "input", doc, origin, ancestors, path}
//                                          the player's input reaches it (or, for a
//                                          document whose sandbox forbids scripts, which
//                                          runs none of our listeners, it starts): its
//                                          ancestors' origins (the nearest first) and its
//                                          frame's index in each frame's parent, from the
//                                          top;
//   {kind: "end", doc}                     it ends;
//   {kind: "frames", doc, frames, sandboxed}
//                                          how many frames it embeds, and how many of them
//                                          its page sandboxed with "allow-top-navigation"
//                                          (once so, counted while they are in it).
// doc is the watcher's own name for the document. In the top document it also keeps the
// windows of the frames pinned: oskitPin(doc, path) pins the frame at the end of the path
// and oskitPinned(doc) checks them; each gives the pinned frames still in the page, -1
// when the path leads nowhere, -2 when doc is not the document's (it has changed).
constexpr const char kWatcher[] = R"((() => {
  const channel = window.webkit.messageHandlers.oskitDocument;
  const post = message => channel.postMessage(JSON.stringify(message));
  const random = new Uint32Array(2);
  crypto.getRandomValues(random);
  const doc = random[0].toString(36) + '-' + random[1].toString(36);
  const top = window === window.top;
  post({kind: 'start', doc, top, origin: self.origin});
  const path = () => {
    const out = [];
    for (let w = window; w !== w.parent; w = w.parent) {
      const parent = w.parent;
      let i = 0;
      while (i < parent.length && parent[i] !== w) ++i;
      out.unshift(i);
    }
    return out;
  };
  const touched = () => post({kind: 'input', doc, origin: self.origin, ancestors: Array.from(location.ancestorOrigins), path: path()});
  for (const type of ['pointerdown', 'mousedown', 'touchstart', 'touchend', 'keydown']) {
    addEventListener(type, event => { if (event.isTrusted) touched(); }, true);
  }
  // A document whose sandbox forbids scripts runs no listener of ours either: it cannot
  // tell the player's input, so it counts as touched from its start.
  let hears = false;
  const probe = new EventTarget();
  probe.addEventListener('probe', () => { hears = true; });
  probe.dispatchEvent(new Event('probe'));
  if (!hears && !top) touched();
  addEventListener('pagehide', event => { if (event.isTrusted) post({kind: 'end', doc}); }, true);
  const frames = document.getElementsByTagName('iframe');
  const sandboxed = new WeakSet();
  let told = [0, 0];
  new MutationObserver(() => {
    let n = 0;
    for (const frame of frames) {
      if (frame.sandbox.contains('allow-top-navigation')) sandboxed.add(frame);
      if (sandboxed.has(frame)) ++n;
    }
    if (frames.length === told[0] && n === told[1]) return;
    told = [frames.length, n];
    post({kind: 'frames', doc, frames: frames.length, sandboxed: n});
  }).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ['sandbox']});
  if (!top) return;
  const pinned = new Set();
  const live = () => {
    for (const w of pinned) if (w.closed) pinned.delete(w);
    return pinned.size;
  };
  window.oskitPin = (at, way) => {
    if (at !== doc) return -2;
    let w = window;
    for (const i of way) {
      if (!(i < w.length)) return -1;
      w = w[i];
    }
    pinned.add(w);
    return live();
  };
  window.oskitPinned = at => at === doc ? live() : -2;
})();)";

std::string stringOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : ""; }

}  // namespace

const char* TopNavigationRights::watcherScript() { return kWatcher; }

TopNavigationRights::TopNavigationRights(Run run, std::function<void()> settled)
    : m_fnRun(std::move(run)), m_fnSettled(std::move(settled)) {}

void TopNavigationRights::take(const std::string& message) {
    const nlohmann::json m = nlohmann::json::parse(message, nullptr, false);
    if (!m.is_object()) return;
    const std::string kind = stringOf(m.value("kind", nlohmann::json()));
    const std::string document = stringOf(m.value("doc", nlohmann::json()));
    if (document.empty()) return;
    if (kind == "start") {
        start(document, m.value("top", false), stringOf(m.value("origin", nlohmann::json())));
    } else if (kind == "input") {
        std::vector<std::string> ancestors;
        std::vector<unsigned> path;
        const nlohmann::json& a = m.value("ancestors", nlohmann::json());
        const nlohmann::json& p = m.value("path", nlohmann::json());
        if (a.is_array()) {
            for (const nlohmann::json& origin : a) ancestors.push_back(stringOf(origin));
        }
        if (p.is_array()) {
            for (const nlohmann::json& index : p)
                path.push_back(index.is_number_unsigned() ? index.get<unsigned>() : ~0u);
        }
        input(document, stringOf(m.value("origin", nlohmann::json())), ancestors, path);
    } else if (kind == "end") {
        if (m_vDocuments.erase(document) > 0) checkPins();
    } else if (kind == "frames") {
        const auto it = m_vDocuments.find(document);
        if (it == m_vDocuments.end()) return;
        const nlohmann::json& sandboxed = m.value("sandboxed", nlohmann::json());
        it->second.sandboxedFrames = sandboxed.is_number_unsigned() ? sandboxed.get<unsigned>() : 1;
        // A frame may have left it.
        checkPins();
    }
}

void TopNavigationRights::start(const std::string& document, bool top, const std::string& origin) {
    if (top) {
        // A new top document: the frames of the one before went with it, not the doubt of
        // how the page came to it.
        std::string led = std::exchange(m_sLoadLed, std::string());
        clear();
        m_sTop = document;
        m_sTopOrigin = origin;
        m_sLed = std::move(led);
    }
    m_vDocuments[document].origin = origin;
}

void TopNavigationRights::pageLoadStarts(const std::string& referrer, bool own) {
    m_sLoadLed.clear();
    if (own) return;
    if (!m_sLed.empty()) {
        // Whatever a document a frame may have sent the page to asks for may be the frame's
        // choice too.
        m_sLoadLed = m_sLed;
        return;
    }
    // The Referer's origin: its scheme, host and port, as the document's origin says them.
    const size_t host = referrer.find("://");
    const std::string from = host == std::string::npos ? "" : referrer.substr(0, referrer.find('/', host + 3));
    if (publishers(from)) return;
    if (touchedInPage()) {
        m_sLoadLed =
            "a frame of " + touchedOrigin() + " that the player touched may have sent the page to this document";
    } else if (sandboxedFrames()) {
        m_sLoadLed = "a frame the page sandboxed with allow-top-navigation may have sent the page to this document";
    }
}

void TopNavigationRights::clear() {
    m_vDocuments.clear();
    m_sLed.clear();
    m_sLoadLed.clear();
    m_sTop.clear();
    m_sTopOrigin.clear();
    ++m_nGeneration;
    const bool asked = m_nAsking > 0;
    m_nAsking = 0;
    m_nPinned = 0;
    m_bUnpinned = false;
    m_sTouchedOrigin.clear();
    if (asked) m_fnSettled();
}

bool TopNavigationRights::publishers(const std::string& origin) const {
    // An opaque origin ("null") is no one's but its own document's.
    return !origin.empty() && origin != "null" && origin == m_sTopOrigin;
}

void TopNavigationRights::input(const std::string& document, const std::string& origin,
                                const std::vector<std::string>& ancestors, const std::vector<unsigned>& path) {
    if (document == m_sTop) return;  // the publisher's own
    // The input reaches the document's frame and every frame around it: the outermost
    // frame of another origin on the way down from the top is the one to pin (any
    // touched frame of another origin inside it goes with it). The frames above it are
    // the publisher's, which no other origin can rearrange.
    const size_t depth = ancestors.size();
    if (path.size() != depth || depth == 0) {
        m_bUnpinned = true;  // a document that cannot say where it is
        m_sTouchedOrigin = origin;
        return;
    }
    size_t outermost = 0;  // the length of the way down to it; 0: none
    for (size_t level = 1; level <= depth && outermost == 0; ++level) {
        const std::string& at = level == depth ? origin : ancestors[depth - 1 - level];
        if (!publishers(at)) {
            outermost = level;
            m_sTouchedOrigin = at;
        }
    }
    if (outermost == 0) return;
    nlohmann::json way = nlohmann::json::array();
    for (size_t i = 0; i < outermost; ++i) way.push_back(path[i]);
    ++m_nAsking;
    const uint64_t generation = m_nGeneration;
    m_fnRun("oskitPin(" + nlohmann::json(m_sTop).dump() + ", " + way.dump() + ")",
            [this, generation](const std::string& result) { answered(generation, result); });
}

void TopNavigationRights::checkPins() {
    if (m_nPinned == 0 || m_sTop.empty()) return;
    ++m_nAsking;
    const uint64_t generation = m_nGeneration;
    m_fnRun("oskitPinned(" + nlohmann::json(m_sTop).dump() + ")",
            [this, generation](const std::string& result) { answered(generation, result); });
}

void TopNavigationRights::answered(uint64_t generation, const std::string& result) {
    if (generation != m_nGeneration) return;
    char* end = nullptr;
    const long pinned = std::strtol(result.c_str(), &end, 10);
    if (result.empty() || *end != '\0' || pinned < 0) {
        // The frame, or the top document, is not where the watcher was (or no watcher
        // answered): doubt until the top document changes.
        m_bUnpinned = true;
    } else {
        m_nPinned = static_cast<unsigned>(pinned);
    }
    if (--m_nAsking == 0) m_fnSettled();
}

std::string TopNavigationRights::touchedOrigin() const {
    return m_sTouchedOrigin == "null" || m_sTouchedOrigin.empty() ? std::string("an opaque origin") : m_sTouchedOrigin;
}

bool TopNavigationRights::touchedInPage() const { return m_bUnpinned || m_nAsking > 0 || m_nPinned > 0; }

bool TopNavigationRights::sandboxedFrames() const {
    for (const auto& [name, document] : m_vDocuments) {
        if (document.sandboxedFrames > 0) return true;
    }
    return false;
}

std::string TopNavigationRights::doubt() const {
    if (!m_sLed.empty()) return m_sLed;
    if (touchedInPage()) {
        return "a frame of " + touchedOrigin() + " that the player touched is in the page and may send it on";
    }
    if (sandboxedFrames()) {
        return "a frame the page sandboxes with allow-top-navigation may send it on without the player";
    }
    return "";
}

}  // namespace oskit::web
