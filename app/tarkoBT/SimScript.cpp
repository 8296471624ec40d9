#include "tarkoBT/SimScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <sstream>

#include "common/util/WhileAlive.h"
#include "oskit/WebView.h"

namespace {

using Command = SimScript::Command;
using Action = SimScript::Action;

// A command as the parser knows it: its forms, when it is refused (null: never), its
// reader.
struct Declared {
    std::span<const sim::Form> forms;
    const char* refusedWhen;
    bool (*read)(const sim::Words&, sim::ParseState&, Action&, std::string& why);

    const char* word() const { return forms.front().word; }
    const char* sub() const { return forms.front().sub; }
};

template <class C>
bool readAs(const sim::Words& words, sim::ParseState& state, Action& action, std::string& why) {
    C command;
    if (!command.read(words, state, why)) return false;
    action = std::move(command);
    return true;
}

template <size_t... I>
std::vector<Declared> declare(std::index_sequence<I...>) {
    return {Declared{std::variant_alternative_t<I, Action>::kForms, std::variant_alternative_t<I, Action>::kRefusedWhen,
                     &readAs<std::variant_alternative_t<I, Action>>}...};
}

// Every command, in the order of Action.
const std::vector<Declared>& declared() {
    static const std::vector<Declared> all = declare(std::make_index_sequence<std::variant_size_v<Action>>{});
    return all;
}

// The first word of text and what follows it, trimmed.
void splitWord(const std::string& text, std::string& word, std::string& rest) {
    const size_t space = text.find_first_of(" \t");
    word = text.substr(0, space);
    rest = space == std::string::npos ? std::string() : sim::trim(text.substr(space));
}

// "WORD takes A, B or C": every command of the word (those with a SUB).
std::string summary(const std::string& word) {
    std::vector<std::string> forms;
    for (const Declared& d : declared()) {
        if (word != d.word()) continue;
        const sim::Form& f = d.forms.front();
        forms.push_back(f.inSummary != nullptr ? f.inSummary : *f.args ? std::string(f.sub) + " " + f.args : f.sub);
    }
    std::string text = word + " takes ";
    for (size_t i = 0; i < forms.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == forms.size() ? " or " : ", ") + forms[i];
    }
    return text;
}

// Reads the line into c with the command that its words name: false with the reason in
// why.
bool readCommand(sim::Words& w, const std::string& rest, sim::ParseState& state, Command& c, std::string& why) {
    const Declared* command = nullptr;
    bool withSubs = false;  // the word's commands are told apart by the second word
    for (const Declared& d : declared()) {
        if (w.word != d.word()) continue;
        if (*d.sub() == '\0') {
            w.args = rest;
            command = &d;
            break;
        }
        if (!withSubs) {
            // A typed text keeps its spaces: only the one after the second word goes.
            withSubs = true;
            const size_t gap = rest.find_first_of(" \t");
            w.sub = rest.substr(0, gap);
            w.tail = gap == std::string::npos ? std::string() : rest.substr(gap + 1);
            w.args = sim::trim(w.tail);
        }
        if (w.sub == d.sub()) {
            command = &d;
            break;
        }
    }
    if (command != nullptr && command->read(w, state, c.action, why)) {
        if (!c.refusalExpected || command->refusedWhen != nullptr) return true;
        why = std::string(SimScript::kExpectRefusal) + ": " + w.word + " is never refused";
        return false;
    }
    if (why.empty()) why = withSubs ? summary(w.word) : "unknown command " + w.line;
    return false;
}

}  // namespace

bool SimScript::parse(const std::string& text, std::vector<Command>& commands, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    sim::ParseState state;
    int lineNo = 0;
    std::string comment;  // the '#' lines just above this one
    while (std::getline(in, raw)) {
        ++lineNo;
        sim::Words words;
        words.line = sim::trim(raw);
        if (words.line.empty()) {
            comment.clear();
            continue;
        }
        if (words.line[0] == '#') {
            const size_t start = words.line.find_first_not_of('#');
            const std::string text = start == std::string::npos ? "" : sim::trim(words.line.substr(start));
            if (!text.empty()) comment += (comment.empty() ? "" : " ") + text;
            continue;
        }
        Command c;
        c.line = lineNo;
        c.comment = std::move(comment);
        comment.clear();
        std::string rest;
        splitWord(words.line, words.word, rest);
        if (words.word == kExpectRefusal) {
            c.refusalExpected = true;
            splitWord(std::string(rest), words.word, rest);
        }
        std::string why;
        if (!readCommand(words, rest, state, c, why)) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

std::vector<sim::Form> SimScript::commandForms() {
    std::vector<sim::Form> forms;
    for (const Declared& d : declared()) forms.insert(forms.end(), d.forms.begin(), d.forms.end());
    return forms;
}

std::vector<SimScript::Refusable> SimScript::refusableCommands() {
    std::vector<Refusable> refusable;
    for (const Declared& d : declared()) {
        if (d.refusedWhen != nullptr) refusable.push_back({d.forms.front(), d.refusedWhen});
    }
    return refusable;
}

std::string SimScript::help() {
    constexpr size_t kColumn = 38;  // where the help texts start
    constexpr size_t kWidth = 86;   // the longest line
    std::string out;
    for (const sim::Form& f : commandForms()) {
        std::string line = std::string("  ") + f.word + (*f.sub ? " " : "") + f.sub + (*f.args ? " " : "") + f.args;
        line.resize(std::max(line.size() + 2, kColumn), ' ');
        std::istringstream words(f.help);
        std::string word;
        bool lineHasText = false;
        while (words >> word) {
            if (lineHasText && line.size() + 1 + word.size() > kWidth) {
                out += line + "\n";
                line.assign(kColumn, ' ');
                lineHasText = false;
            }
            if (lineHasText) line += ' ';
            line += word;
            lineHasText = true;
        }
        out += line + "\n";
    }
    return out;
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

SimScript::SimScript(std::vector<Command> commands, Target& target)
    : m_vCommands(std::move(commands)), m_kTarget(target) {}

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
    // What the web engine still owes comes first (a load's start, a script's answer, what
    // a tap on a page set off), so that a command sees the pages as a person would.
    if (oskit::WebView::answersOwed()) {
        oskit::WebView::whenAnswered([this, index, alive = std::weak_ptr<int>(m_pAlive)] {
            if (alive.lock()) runFrom(index);
        });
        return;
    }
    const Command& c = m_vCommands[m_nNext++];
    const size_t next = m_nNext;
    SimStep step(*this, c, *loop);
    std::visit([&step](const auto& action) { action.run(step); }, c.action);
    if (step.nextHeld()) return;
    if (c.refusalExpected != step.refused()) {
        if (!c.comment.empty()) {
            std::fprintf(stderr, "tarkoBT: --sim line %d: the script says: %s\n", c.line, c.comment.c_str());
        }
        if (!step.refused()) {
            std::fprintf(stderr, "tarkoBT: --sim line %d: the command was expected to be refused and was carried out\n",
                         c.line);
        } else {
            std::fprintf(stderr,
                         "tarkoBT: --sim line %d: a refused command ends the run (status 2); %s before it says "
                         "the refusal is expected\n",
                         c.line, kExpectRefusal);
        }
        m_nNext = m_vCommands.size();
        m_kTarget.fail();
        return;
    }
    // The next command gets a turn of its own, after what this one posted to the loop
    // (the network notification, for one).
    loop->post([this, next] { runFrom(next); });
}

void SimStep::refuse(const std::string& why) {
    std::fprintf(stderr, "tarkoBT: --sim line %d: %s\n", m_kCommand.line, why.c_str());
    m_bRefused = true;
}

std::function<void()> SimStep::resume() const {
    // A call that comes after the script has gone does nothing.
    return omsa::whileAlive(std::weak_ptr<int>(m_kScript.m_pAlive),
                            [script = &m_kScript, next = m_nNext] { script->runFrom(next); });
}

void SimStep::resumeAfter(oskit::Clock::duration delay) {
    loop.clock().setHeld(false);
    m_kScript.m_pWaitTimer =
        loop.addTimer(delay, false, [script = &m_kScript, next = m_nNext](oskit::Timer&) { script->runFrom(next); });
    holdNext();
}

void SimStep::end() {
    m_kScript.m_nNext = m_kScript.m_vCommands.size();
    holdNext();
}
