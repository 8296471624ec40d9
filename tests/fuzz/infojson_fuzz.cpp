// The bundle's Info.json as the SDK reads it: whatever the file holds, the info
// dictionary is an object, and the channel and the orientation answer come from it
// without fault.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/Home.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 18)) return 0;
    const std::string bundle = omsa_fuzz::scratchDirectory() + "/info";
    static const bool made = [&] { return system(("mkdir -p " + bundle + "/home").c_str()) == 0; }();
    check(made, "the bundle folder");
    oskit::Bundle::main().setResourcePath(bundle);
    oskit::setHomeDirectory(bundle + "/home");
    std::ofstream(bundle + "/Info.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    check(oskit::Bundle::main().infoDictionary().is_object(), "the info dictionary is an object");
    const uint64_t mask = TCmsSDK::supportedInterfaceOrientationsForWindow();
    check(mask == 2 || mask == 24 || mask == 26, "an orientation answer");
    ShareVale::distroyInstance();
    const ShareVale::Text channel = ShareVale::sharedInstance().chanelid();
    check(!channel || !channel->empty(), "a channel is no empty text");
    ShareVale::distroyInstance();
    return 0;
}
