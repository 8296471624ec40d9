// The arguments of the script's calls into the application (brenn.callMethod): the
// input's first byte picks a method of 0, 1 or 2 arguments, the rest is the argument
// text. The method runs exactly when the text is a JSON array of its argument count, and
// then gets those elements; each argument is also read as the application's numbers are
// (JSBridge::integerValue) and sent back as a result object.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/ClassRegistry.h"
#include "platform/Reflection.h"
#include "tarkoBT/JSBridge.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 16)) return 0;
    omsa_fuzz::FuzzInput input(data, size);
    static const char* const kSelectors[] = {"ping", "pay:", "pay:with:"};
    const int which = input.byte() % 3;
    const std::string text = input.rest();

    oskit::ClassRegistry registry;
    registry.registerClass("Bridge");
    int calls = 0;
    oskit::ClassRegistry::Args got;
    for (const char* selector : kSelectors) {
        registry.addClassMethod("Bridge", selector, [&](const oskit::ClassRegistry::Args& args) {
            ++calls;
            got = args;
        });
    }
    Reflection reflection(registry);
    reflection.callMethod(-1, "Bridge", kSelectors[which], text);

    const oskit::Value parsed = oskit::Value::parse(text, nullptr, false);
    const bool fits = parsed.is_array() && parsed.size() == static_cast<size_t>(which);
    check(calls == (fits ? 1 : 0), "the method runs exactly when the arguments fit it");
    if (!fits) return 0;
    check(got.size() == static_cast<size_t>(which), "the method gets every element");
    for (size_t i = 0; i < got.size(); ++i) {
        check(got[i] == parsed[i], "each element arrives as it was written");
        static_cast<void>(JSBridge::integerValue(got[i]));
        static_cast<void>(Reflection::resultJson(-1, "Bridge", kSelectors[which], got[i]));
    }
    return 0;
}
