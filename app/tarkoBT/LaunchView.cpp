/*
 * Builds the launch screen from its JSON description, cycles the tips through its labels and logs
 * what it shows. A repeating timer calls tick, which writes one tip with the percentage into every
 * label; the script's setters change the same tips, percentage and colours between ticks. Changes
 * to the display end in record, which compares the whole state with the last one written and logs
 * only a difference. Removal, at once or after the shortest showing time, stops the tick timer and
 * records the view as no longer visible.
 */
#include "tarkoBT/LaunchView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "oskit/EventLog.h"
#include "oskit/JsonText.h"

namespace {

constexpr auto kTick = std::chrono::seconds(1);
constexpr auto kShortestShow = std::chrono::seconds(10);

nlohmann::ordered_json colorJson(const oskit::Color& c) { return {c.red, c.green, c.blue, c.alpha}; }

// The tip is joined on afterwards and never used as the format, so a percent sign in a tip is
// shown as it is. The buffer holds just the bracketed number, which setPercent keeps to three
// digits at most.
std::string format(const char* fmt, const std::string& tip, int64_t percent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(percent));
    return tip + buf;
}

}  // namespace

bool LaunchView::loadScreen(const std::string& path, Screen& screen, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseScreen(text.str(), screen, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The result is collected in a local Screen and moved out at the end, so a failure halfway leaves
// the caller's screen untouched. Both keys are optional: {} is accepted and gives no labels.
bool LaunchView::parseScreen(const std::string& text, Screen& screen, std::string& error) {
    const nlohmann::json json = oskit::parseJson(text);
    if (!json.is_object()) {
        error = "not a JSON object";
        return false;
    }
    Screen out;
    if (const auto bg = json.find("background"); bg != json.end()) {
        if (!bg->is_string()) {
            error = "\"background\" is not a colour text";
            return false;
        }
        out.background = bg->get<std::string>();
    }
    if (const auto labels = json.find("labels"); labels != json.end()) {
        if (!labels->is_array()) {
            error = "\"labels\" is not an array";
            return false;
        }
        for (const nlohmann::json& l : *labels) {
            // An element that is not an object gets l.end() for both lookups, so the one test
            // below refuses it together with missing keys. A frame such as [0, 10, 320] fails on
            // its size, and [0, 10, "320", 40] on its text element.
            const auto t = l.is_object() ? l.find("text") : l.end();
            const auto f = l.is_object() ? l.find("frame") : l.end();
            if (t == l.end() || !t->is_string() || f == l.end() || !f->is_array() || f->size() != 4 ||
                !std::all_of(f->begin(), f->end(), [](const nlohmann::json& n) { return n.is_number(); })) {
                error = "a label needs \"text\" and \"frame\" [x, y, w, h]";
                return false;
            }
            out.labels.push_back({t->get<std::string>(),
                                  {(*f)[0].get<double>(), (*f)[1].get<double>(), (*f)[2].get<double>(),
                                   (*f)[3].get<double>()}});
        }
    }
    screen = std::move(out);
    return true;
}

std::shared_ptr<LaunchView> LaunchView::initWithFrame(const oskit::Rect& frame, const Screen& screen,
                                                      oskit::RunLoop& loop) {
    // The constructor is private, which rules out make_shared. The object has to be owned by a
    // shared_ptr, because the callbacks here and in hide work through weak pointers to it.
    std::shared_ptr<LaunchView> self(new LaunchView(loop));
    self->view = std::make_shared<oskit::View>(frame);
    self->view->setBackgroundColor(oskit::colorWithHexString(screen.background));
    for (const LabelSpec& spec : screen.labels) {
        auto label = std::make_shared<oskit::Label>(spec.frame);
        label->setText(spec.text);
        self->view->addSubview(label);
        self->m_vLabels.push_back(std::move(label));
    }
    self->m_kStartTime = loop.clock().now();
    std::weak_ptr<LaunchView> weak = self;
    // The first tick comes at once (in the loop's next turn), then one a second.
    loop.post([weak] {
        // The timer is set after this is posted but before the loop's next turn. If the view is
        // removed in between, m_pTimer is null again and this first tick is dropped.
        if (auto v = weak.lock(); v && v->m_pTimer) v->tick();
    });
    self->m_pTimer = loop.addTimer(kTick, true, [weak](oskit::Timer&) {
        if (auto v = weak.lock()) v->tick();
    });
    return self;
}

LaunchView::~LaunchView() {
    if (m_pTimer) m_pTimer->invalidate();
    if (m_pHideTimer) m_pHideTimer->invalidate();
}

void LaunchView::tick() {
    if (m_vTips.empty()) return;
    // The index is checked before use and not after the increment, since setTips may have put in a
    // shorter list: with the index at 5 and two new tips, the cycle starts over at 0.
    if (m_nIndex >= static_cast<int64_t>(m_vTips.size())) m_nIndex = 0;
    setLabelTexts(format("(%%%lld)", m_vTips[m_nIndex], m_nPercent));
    ++m_nIndex;
}

// Recording comes last so that "visible" is already false. A second call finds no timer, and its
// unchanged state is not logged again.
void LaunchView::removeNow() {
    view->removeFromSuperview();
    if (m_pTimer) m_pTimer->invalidate();
    m_pTimer.reset();
    record();
}

void LaunchView::newhide() {
    // A removal still pending from hide is cancelled, so that it does not fire after this one.
    if (m_pHideTimer) m_pHideTimer->invalidate();
    m_pHideTimer.reset();
    removeNow();
}

void LaunchView::hide() {
    const auto elapsed = m_kLoop.clock().now() - m_kStartTime;
    if (elapsed >= kShortestShow) {
        removeNow();
        return;
    }
    // A repeated call replaces the pending timer. The wait is what remains of the ten seconds:
    // called 3 seconds after creation it is 7, so the moment of removal stays the same.
    if (m_pHideTimer) m_pHideTimer->invalidate();
    std::weak_ptr<LaunchView> weak = weak_from_this();
    m_pHideTimer = m_kLoop.addTimer(kShortestShow - elapsed, false, [weak](oskit::Timer&) {
        if (auto v = weak.lock()) v->removeNow();
    });
}

// The labels keep their text until the next tick or setPercent. The index is left alone, and both
// of those bring it back into range.
void LaunchView::setTips(std::vector<std::string> tips) { m_vTips = std::move(tips); }

void LaunchView::setPercent(int64_t percent) {
    m_nPercent = std::clamp<int64_t>(percent, 0, 100);
    // Without tips the percentage is only stored, and the labels keep their text. With tips the
    // index does not advance here, so frequent progress reports do not rush the cycle.
    if (m_vTips.empty()) return;
    if (m_nIndex >= static_cast<int64_t>(m_vTips.size())) m_nIndex = 0;
    setLabelTexts(format("(%lld%%)", m_vTips[m_nIndex], m_nPercent));
}

void LaunchView::setFontColor(const std::string& text) {
    // The colour is kept as well as applied, because record reports it from this field and not
    // from the labels.
    m_kFontColor = oskit::colorWithHexString(text);
    for (const auto& label : m_vLabels) label->setTextColor(m_kFontColor);
    record();
}

void LaunchView::setBackgroundColor(const std::string& text) {
    view->setBackgroundColor(oskit::colorWithHexString(text));
    record();
}

void LaunchView::showTextInfo(bool show) {
    for (const auto& label : m_vLabels) label->setHidden(!show);
    record();
}

void LaunchView::setLabelTexts(const std::string& text) {
    for (const auto& label : m_vLabels) label->setText(text);
    record();
}

// Written only when something the screen shows has changed since the last record.
void LaunchView::record() {
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    // Starts as false when there are no labels, so an empty list is not reported as hidden;
    // otherwise it stays true only if every label is hidden.
    bool hidden = !m_vLabels.empty();
    for (const auto& label : m_vLabels) {
        texts.push_back(label->text());
        hidden = hidden && label->isHidden();
    }
    const nlohmann::ordered_json state = {{"visible", view->superview() != nullptr},
                                          {"labels", std::move(texts)},
                                          {"labelsHidden", hidden},
                                          {"fontColor", colorJson(m_kFontColor)},
                                          {"background", colorJson(view->backgroundColor())}};
    std::string dumped = state.dump();
    // The ordered JSON keeps its keys in the order written, so equal states give equal texts and a
    // plain comparison finds a change. A tick that puts the same text back adds no entry.
    if (dumped == m_sRecorded) return;
    m_sRecorded = std::move(dumped);
    oskit::EventLog::shared().record("launch", state);
}
