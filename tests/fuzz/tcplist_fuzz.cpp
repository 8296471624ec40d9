// TC.plist, the bundle's XML property list: the first byte builds depth (that many
// nested <array> elements before the rest, times 256 when its top bit is set), the rest
// is the text. A list nested deeper than the reader takes is refused, never descended.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/ZUGAMESDK/Tool/PropertyList.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 16)) return 0;
    omsa_fuzz::FuzzInput input(data, size);
    const uint8_t depthByte = input.byte();
    const size_t depth = (depthByte & 0x7f) * ((depthByte & 0x80) != 0 ? 256 : 1);
    std::string text = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">";
    for (size_t i = 0; i < depth; ++i) text += "<array>";
    text += input.rest();
    const size_t nesting = PropertyList::nesting(text);
    std::string why;
    const nlohmann::json list = PropertyList::parse(text, &why);
    if (nesting > PropertyList::kMaxDepth) check(list.is_null() && !why.empty(), "a list too deep is refused");
    if (list.is_null()) check(!why.empty(), "a refused list says why");
    check(list.is_null() || !list.is_discarded(), "a list read is a value");
    // What was read prints, as the SDK's logs print values.
    (void)list.dump();
    return 0;
}
