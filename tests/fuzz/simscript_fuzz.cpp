// The --sim script parser: the input as the text of a simulation script. A refused
// script names the line it stopped at; an accepted one holds only what can run.
#include <cmath>
#include <cstdint>
#include <string>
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
        if (c.kind == SimScript::Command::WAIT) check(std::isfinite(c.seconds) && c.seconds >= 0, "a wait is a time");
        if (c.kind == SimScript::Command::ROTATE) check(c.orientation >= 0 && c.orientation <= 6, "a device orientation");
        if (c.kind == SimScript::Command::STATUS_BAR) check(c.orientation >= 0 && c.orientation <= 4, "a bar orientation");
        for (const SimScript::TouchPoint& t : c.touches) {
            check(t.id >= 0 && std::isfinite(t.x) && std::isfinite(t.y), "a touch has an id and a place");
        }
    }
    return 0;
}
