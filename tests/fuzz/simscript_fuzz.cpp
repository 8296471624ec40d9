// The --sim script parser: the input as the text of a simulation script. A refused
// script names the line it stopped at; an accepted one holds only what can run. Its
// dictionary, simscript.dict, is printed from the commands' declarations (the test
// SimReference.DictionaryIsCurrent).
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tarkoBT/SimScript.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SimScript::Command> commands;
    std::string error;
    if (!SimScript::parse(text, commands, error)) {
        check(error.rfind("line ", 0) == 0, "a refusal names its line");
        return 0;
    }
    for (const SimScript::Command& c : commands) {
        check(c.line >= 1, "a command has its line");
        if (const auto* wait = std::get_if<sim::Wait>(&c.action)) {
            check(std::isfinite(wait->seconds) && wait->seconds >= 0, "a wait is a time");
        }
        if (const auto* rotate = std::get_if<sim::Rotate>(&c.action)) {
            check(rotate->orientation >= 0 && rotate->orientation <= 6, "a device orientation");
        }
        if (const auto* bar = std::get_if<sim::StatusBar>(&c.action)) {
            check(bar->orientation >= 0 && bar->orientation <= 4, "a bar orientation");
        }
        if (const auto* touch = std::get_if<sim::Touch>(&c.action)) {
            for (const SimScript::TouchPoint& t : touch->touches) {
                check(t.id >= 0 && std::isfinite(t.x) && std::isfinite(t.y), "a touch has an id and a place");
            }
        }
    }
    return 0;
}
