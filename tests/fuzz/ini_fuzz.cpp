// The ini reader: the whole input (zero bytes included) as the text of a config.ini,
// then the values the engine asks for.
#include <cstdint>
#include <cstring>

#include "common/util/JCIniFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    // The reader takes ownership of a new[] block and writes into it.
    char* text = new char[size + 1];
    if (size > 0) std::memcpy(text, data, size);
    text[size] = 0;
    omsa::JCIniFile ini(text, size);
    ini.IsReady();
    for (const char* name : {"", "a", "orientation", "AppVersion", "url", "showAssistantTouch"}) {
        const char* value = ini.GetValue(name);
        if (value != nullptr) omsa_fuzz::check(std::strlen(value) > 0, "a value is never empty");
    }
    return 0;
}
