// Prints what is made from the simulation script's command declarations
// (app/tarkoBT/SimCommands.h):
//   sim_reference table   the command table of docs/harness.md (between its markers)
//   sim_reference refusals  the table of refused commands of docs/harness.md (between
//                           its markers)
//   sim_reference dict    the simscript fuzz target's dictionary, tests/fuzz/simscript.dict
// The SimReference tests compare the output with the checked-in text; when it is stale,
// the failure prints the command that regenerates it.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tarkoBT/SimScript.h"

namespace {

std::string usage(const sim::Form& f) {
    std::string text = f.word;
    if (*f.sub) text += std::string(" ") + f.sub;
    if (*f.args) text += std::string(" ") + f.args;
    return text;
}

// A table cell: a | would end it.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

void printTable() {
    std::printf("| command | what happens |\n|---|---|\n");
    for (const sim::Form& f : SimScript::commandForms()) {
        std::printf("| `%s` | %s |\n", cell(usage(f)).c_str(), cell(*f.about ? f.about : f.help).c_str());
    }
}

void printRefusals() {
    std::printf("| command | refused when |\n|---|---|\n");
    for (const SimScript::Refusable& r : SimScript::refusableCommands()) {
        std::printf("| `%s` | %s |\n", cell(usage(r.form)).c_str(), cell(r.when).c_str());
    }
}

// A word the line takes as written: letters and hyphens, at least one lowercase letter
// (a placeholder such as FILE or ID:X,Y is not one).
bool isLiteral(const std::string& token) {
    bool lower = false;
    for (char c : token) {
        if (!(c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        lower = lower || (c >= 'a' && c <= 'z');
    }
    return lower;
}

void printDictionary() {
    std::vector<std::string> tokens{SimScript::kExpectRefusal};
    const auto add = [&tokens](const std::string& token) {
        if (!token.empty() && isLiteral(token) && std::find(tokens.begin(), tokens.end(), token) == tokens.end())
            tokens.push_back(token);
    };
    for (const sim::Form& f : SimScript::commandForms()) {
        add(f.word);
        add(f.sub);
        std::string words = std::string(f.args) + " " + f.moreWords;
        for (char& c : words) {
            if (c == '|') c = ' ';
        }
        std::istringstream in(words);
        for (std::string token; in >> token;) add(token);
    }
    std::printf("# The words of the simulation script's commands, printed by tests/tools/sim_reference dict.\n");
    for (const std::string& token : tokens) std::printf("\"%s\"\n", token.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "table") {
        printTable();
    } else if (what == "refusals") {
        printRefusals();
    } else if (what == "dict") {
        printDictionary();
    } else {
        std::fprintf(stderr, "usage: sim_reference table|refusals|dict\n");
        return 2;
    }
    return 0;
}
