// Who may send a page's own frame on; see TopNavigationRights.h.
#include "oskit/web/TopNavigationRights.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace oskit::web {

namespace {

// Posts, as JSON text on the channel:
//   {kind: "start", top: true, doc}       the top document starts (doc: the watcher's name
//                                          for its document);
//   {kind: "frame", doc}                  a document of another origin than the top one's,
//                                          or inside a frame of one, starts;
//   {kind: "input", doc}                  the player's input first reaches such a
//                                          document;
//   {kind: "end", doc}                    such a document ends.
// Such a document's watcher also posts {oskitFrame: "frame" or "input", doc, outermost,
// origin} to the top window, whose watcher alone hears it (it stops the message before
// the page's listeners): the message's source is the document's window, the frame at
// outermost on the way down to it is the outermost one of another origin (of that
// origin). The top document's watcher pins that frame unless the guard sandboxed it (or a
// frame around it), marks it touched for an input, and tells:
//   {kind: "told", top, doc, pins, touched, sandboxed, hidden, origin}
// the pins still in the page, with the origin of the one that matters most. A frame it
// finds only then (one in a shadow root attached since the last sweep) is sandboxed and
// loaded again: pinned till its next document starts.
//
// Its world's functions, for the program:
//   oskitSweep()       sandboxes the frames of other origins it reaches;
//   oskitPinned(top)   the pins again, as "told" gives them, those gone let go; -2 when
//                      top is not the top document's name (it has changed).
constexpr const char kWatcher[] = R"((sandboxes => {
  const channel = window.webkit.messageHandlers.oskitDocument;
  const post = message => channel.postMessage(JSON.stringify(message));
  const random = new Uint32Array(2);
  crypto.getRandomValues(random);
  const doc = random[0].toString(36) + '-' + random[1].toString(36);
  if (window === window.top) {
    post({kind: 'start', top: true, doc});
    guard();
    return;
  }
  // The origins from the top's frame down to this document's: a frame of another origin
  // than the top's on the way makes this document one to tell of.
  const ancestors = Array.from(location.ancestorOrigins).reverse();
  const origins = ancestors.slice(1).concat([self.origin]);
  const outermost = origins.findIndex(origin => origin !== ancestors[0]);
  if (outermost < 0) return;
  const tell = kind => {
    post({kind, doc});
    window.top.postMessage({oskitFrame: kind, doc, outermost, origin: origins[outermost]}, '*');
  };
  tell('frame');
  let touched = false;
  for (const type of ['pointerdown', 'mousedown', 'touchstart', 'touchend', 'keydown']) {
    addEventListener(type, event => {
      if (!event.isTrusted || touched) return;
      touched = true;
      tell('input');
    }, true);
  }
  addEventListener('pagehide', event => { if (event.isTrusted) post({kind: 'end', doc}); }, true);

  function guard() {
    const own = self.origin;
    const topNavigation = token => token.toLowerCase().startsWith('allow-top-navigation');
    const tokens = frame => Array.from(frame.sandbox);
    const mayNavigateTop = frame => tokens(frame).some(topNavigation);
    // Whether the frame's next document is of another origin: its address's, unless a
    // source text or no address (the blank page) makes it the page's own.
    const foreign = frame => {
      if (frame.hasAttribute('srcdoc')) return false;
      let url;
      try {
        url = new URL(frame.src);
      } catch (e) {
        return false;
      }
      return url.protocol !== 'about:' && url.protocol !== 'javascript:' && url.origin !== own;
    };
    const sandbox = frame => {
      if (!sandboxes || frame.localName !== 'iframe' || !foreign(frame)) return;
      if (!frame.hasAttribute('sandbox')) {
        frame.setAttribute('sandbox', 'allow-scripts allow-same-origin allow-forms allow-popups allow-modals');
      } else if (mayNavigateTop(frame)) {
        frame.setAttribute('sandbox', tokens(frame).filter(token => !topNavigation(token)).join(' '));
      }
    };
    const elementOf = new WeakMap();  // a frame's window: its element
    const sandboxed = new WeakSet();  // windows whose element kept them off the top at the last sweep
    const watched = new WeakSet();
    const watch = new MutationObserver(records => { for (const record of records) sandbox(record.target); });
    // A document: its open shadow roots, found by a walk when the count of its elements
    // was count (a frame put into a shadow root attached since is found as its document
    // starts).
    const shadows = new WeakMap();
    const framesIn = root => root.querySelectorAll('iframe, frame, object');
    const sweep = (document, thorough) => {
      const elements = Array.from(framesIn(document));
      const count = document.getElementsByTagName('*').length;
      let known = shadows.get(document);
      if (thorough || !known || known.count !== count) {
        const roots = [];
        const walk = root => {
          const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (node.shadowRoot) {
              roots.push(node.shadowRoot);
              walk(node.shadowRoot);
            }
          }
        };
        walk(document);
        known = {roots, count};
        shadows.set(document, known);
      }
      for (const root of known.roots) elements.push(...framesIn(root));
      for (const frame of elements) {
        const w = frame.contentWindow;
        if (!w) continue;
        elementOf.set(w, frame);
        if (frame.localName !== 'iframe') {
          sandboxed.delete(w);
        } else {
          if (!watched.has(frame)) {
            watched.add(frame);
            watch.observe(frame, {attributes: true, attributeFilter: ['src', 'srcdoc', 'sandbox']});
          }
          sandbox(frame);
          if (frame.hasAttribute('sandbox') && !mayNavigateTop(frame)) sandboxed.add(w); else sandboxed.delete(w);
        }
        // The frames of the publisher's own documents inside.
        const opaque = frame.localName === 'iframe' && frame.hasAttribute('sandbox') &&
            !tokens(frame).some(token => token.toLowerCase() === 'allow-same-origin');
        if (frame.localName !== 'object' && !foreign(frame) && !opaque) {
          const inner = frame.contentDocument;
          if (inner) sweep(inner, thorough);
        }
      }
    };
    const pins = new Map();  // a frame's window: {origin, touched, sandboxed, hidden}
    const pin = (w, origin, touched) => {
      const frame = elementOf.get(w);
      const was = pins.get(w);
      pins.set(w, {
        origin,
        touched: touched || (was !== undefined && was.touched),
        hidden: !frame,
        sandboxed: !!frame && frame.localName === 'iframe' && mayNavigateTop(frame),
      });
    };
    const told = () => {
      const out = {pins: 0, touched: 0, sandboxed: 0, hidden: 0, origin: ''};
      let weight = -1;
      for (const [w, p] of pins) {
        if (w.closed) {
          pins.delete(w);
          continue;
        }
        ++out.pins;
        const kinds = [p.touched, p.sandboxed, p.hidden];
        out.touched += kinds[0];
        out.sandboxed += kinds[1];
        out.hidden += kinds[2];
        const matters = kinds[0] ? 3 : kinds[1] ? 2 : kinds[2] ? 1 : 0;
        if (matters > weight) {
          weight = matters;
          out.origin = p.origin;
        }
      }
      return out;
    };
    addEventListener('message', event => {
      const data = event.data;
      if (data === null || typeof data !== 'object' || typeof data.oskitFrame !== 'string') return;
      event.stopImmediatePropagation();
      const source = event.source;
      if (!event.isTrusted || !source || typeof data.doc !== 'string') return;
      // The frames from the top's own down to the document's.
      const way = [];
      for (let w = source; w !== window; w = w.parent) {
        if (w.parent === w) return;  // not a document of this page
        way.unshift(w);
      }
      if (way.length === 0) return;
      const at = Number.isInteger(data.outermost) && data.outermost >= 0 ? Math.min(data.outermost, way.length - 1) : 0;
      const frame = way[at];
      const origin = typeof data.origin === 'string' ? data.origin : '';
      const guarded = way.slice(0, at + 1).some(w => sandboxed.has(w));
      // A frame's pin stands till a document of its own starts under the guard.
      if (guarded && at === way.length - 1 && data.oskitFrame === 'frame') pins.delete(frame);
      if (pins.has(frame) || !guarded) {
        if (!guarded && !elementOf.has(frame)) {
          // Not seen by a sweep: its element may be in a shadow root attached since.
          sweep(document, true);
          const element = elementOf.get(frame);
          if (sandboxes && element && sandboxed.has(frame)) element.src = element.src;
        }
        pin(frame, origin, data.oskitFrame === 'input');
      }
      post(Object.assign({kind: 'told', top: doc, doc: data.doc}, told()));
    }, true);
    window.oskitSweep = () => sweep(document, false);
    window.oskitPinned = at => at === doc ? JSON.stringify(told()) : -2;
  }
}))";

std::string stringOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : ""; }

}  // namespace

std::string TopNavigationRights::watcherScript(bool sandboxes) {
    return std::string(kWatcher) + (sandboxes ? "(true);" : "(false);");
}

TopNavigationRights::TopNavigationRights(Run run, std::function<void()> settled)
    : m_fnRun(std::move(run)), m_fnSettled(std::move(settled)) {}

void TopNavigationRights::take(const std::string& message) {
    const nlohmann::json m = nlohmann::json::parse(message, nullptr, false);
    if (!m.is_object()) return;
    const std::string kind = stringOf(m.value("kind", nlohmann::json()));
    const std::string document = stringOf(m.value("doc", nlohmann::json()));
    if (document.empty()) return;
    if (kind == "start" && m.value("top", false)) {
        topStarts(document);
        return;
    }
    if (m_kNow.top.empty()) return;
    if (kind == "frame" || kind == "input") {
        // The top document's watcher tells of its frame next.
        m_kNow.waiting.insert(document);
    } else if (kind == "told") {
        const std::string top = stringOf(m.value("top", nlohmann::json()));
        for (Round* round : rounds()) {
            round->waiting.erase(document);
            if (round->top == top) takeCount(*round, m);
        }
        settle();
    } else if (kind == "end") {
        // A document that ended before its frame was told of may have done anything meanwhile.
        for (Round* round : rounds()) {
            if (round->waiting.erase(document) > 0) round->gone = true;
        }
        if (m_kNow.pins.pins > 0) ask("oskitPinned(" + nlohmann::json(m_kNow.top).dump() + ")");
        settle();
    }
}

void TopNavigationRights::topStarts(const std::string& document) {
    // The frames of the document before went with it; what was asked about them is still
    // answered, for what waited for it. How the page came to the new document is that
    // document's doubt: known, or waiting for those answers.
    Round next;
    next.generation = ++m_nGenerations;
    next.top = document;
    if (!m_bLoadWaits) {
        next.led = m_sLoadLed;
    } else if (!waits(m_kNow) && !m_kNow.ledWaits) {
        next.led = !m_kNow.led.empty() ? m_kNow.led : ledBy(m_kNow);
    } else {
        next.ledWaits = true;
    }
    if (!settled()) m_vLeft.push_back(std::move(m_kNow));
    m_kNow = std::move(next);
    m_sLoadLed.clear();
    m_bLoadWaits = false;
}

void TopNavigationRights::takeCount(Round& round, const nlohmann::json& count) {
    const auto number = [&count](const char* key) {
        const nlohmann::json& value = count.value(key, nlohmann::json());
        return value.is_number_unsigned() ? value.get<unsigned>() : 0u;
    };
    round.pins = {number("pins"), number("touched"), number("sandboxed"), number("hidden")};
    if (round.pins.pins > 0) round.origin = stringOf(count.value("origin", nlohmann::json()));
}

const TopNavigationRights::Round* TopNavigationRights::roundOf(uint64_t generation) const {
    if (m_kNow.generation == generation) return &m_kNow;
    for (const Round& left : m_vLeft) {
        if (left.generation == generation) return &left;
    }
    return nullptr;
}

std::vector<TopNavigationRights::Round*> TopNavigationRights::rounds() {
    std::vector<Round*> out;
    for (Round& left : m_vLeft) out.push_back(&left);
    out.push_back(&m_kNow);
    return out;
}

void TopNavigationRights::guardFrames(std::function<void()> done) {
    m_fnRun("oskitSweep()", [done = std::move(done)](const std::string&) { done(); });
}

void TopNavigationRights::ask(const std::string& script) {
    ++m_kNow.asking;
    const uint64_t generation = m_kNow.generation;
    m_fnRun(script, [this, generation](const std::string& result) { answered(generation, result); });
}

void TopNavigationRights::answered(uint64_t generation, const std::string& result) {
    auto* round = const_cast<Round*>(roundOf(generation));
    if (round == nullptr || round->asking == 0) return;
    const nlohmann::json answer = nlohmann::json::parse(result, nullptr, false);
    if (answer.is_object()) {
        takeCount(*round, answer);
    } else {
        // The watcher did not answer (its document changed, or it is not there).
        round->unanswered = true;
    }
    --round->asking;
    settle();
}

void TopNavigationRights::settle() {
    if (!settled()) return;
    // Every answer is in: the doubt of how the page came to each document that waited for
    // them is its round's before, oldest first, and so is the load's that waited.
    std::string before;
    for (Round* r : rounds()) {
        if (r->ledWaits) r->led = before;
        r->ledWaits = false;
        before = !r->led.empty() ? r->led : ledBy(*r);
    }
    if (m_bLoadWaits) m_sLoadLed = before;
    m_bLoadWaits = false;
    // What waited hears the answers, then the rounds of documents gone go: a frame whose
    // document ended before it was told of doubts what waited for it, nothing later.
    m_fnSettled();
    m_vLeft.clear();
    m_kNow.gone = false;
}

void TopNavigationRights::pageLoadStarts(bool own) {
    m_sLoadLed.clear();
    m_bLoadWaits = false;
    if (own) return;
    if (!settled()) {
        m_bLoadWaits = true;
        return;
    }
    // Whatever a document a frame may have sent the page to asks for may be the frame's
    // choice too.
    m_sLoadLed = !m_kNow.led.empty() ? m_kNow.led : ledBy(m_kNow);
}

void TopNavigationRights::giveUp() {
    for (Round* round : rounds()) {
        if (round->waiting.empty()) continue;
        round->waiting.clear();
        round->unanswered = true;
    }
    settle();
}

void TopNavigationRights::clear() {
    const bool asked = !settled();
    m_kNow = Round();
    m_kNow.generation = ++m_nGenerations;
    m_vLeft.clear();
    m_sLoadLed.clear();
    m_bLoadWaits = false;
    if (asked) m_fnSettled();
}

bool TopNavigationRights::waits(const Round& round) { return round.asking > 0 || !round.waiting.empty(); }

bool TopNavigationRights::settled() const {
    return !waits(m_kNow) && std::none_of(m_vLeft.begin(), m_vLeft.end(), waits);
}

uint64_t TopNavigationRights::round() const { return m_kNow.generation; }

std::string TopNavigationRights::originText(const Round& round) {
    return round.origin == "null" || round.origin.empty() ? std::string("an opaque origin") : round.origin;
}

std::string TopNavigationRights::ledBy(const Round& round) {
    const std::string tail = " may have sent the page to this document";
    if (round.unanswered || round.gone) {
        return "a frame of " + originText(round) + " that the view could not look at" + tail;
    }
    if (round.pins.touched > 0) return "a frame of " + originText(round) + " that the player touched" + tail;
    if (round.pins.sandboxed > 0) return "a frame the page sandboxed with allow-top-navigation" + tail;
    if (round.pins.pins > 0) return "a frame of " + originText(round) + " that the view could not sandbox" + tail;
    return "";
}

std::string TopNavigationRights::doubtOf(const Round& round) {
    if (!round.led.empty()) return round.led;
    if (round.unanswered || round.gone) {
        return "a frame of " + originText(round) + " that the view could not look at may have sent it on";
    }
    if (round.pins.touched > 0) {
        return "a frame of " + originText(round) + " that the player touched is in the page and may send it on";
    }
    if (round.pins.sandboxed > 0) {
        return "a frame the page sandboxes with allow-top-navigation may send it on without the player";
    }
    if (round.pins.hidden > 0) {
        return "a frame of " + originText(round) + " that the view cannot sandbox may send it on without the player";
    }
    return "";
}

std::string TopNavigationRights::doubt() const { return doubtOf(m_kNow); }

std::string TopNavigationRights::doubt(uint64_t round) const {
    const Round* r = roundOf(round);
    return r != nullptr ? doubtOf(*r) : std::string();
}

}  // namespace oskit::web
