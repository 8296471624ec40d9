// The URL routine and the URL text helpers: the input is a URL handed to the
// application. Only the game's own scheme may set the quick-login name; percent-encoding
// is undone by decoding, and the query's items are read without fault.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "oskit/Home.h"
#include "oskit/URLComponents.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 14)) return 0;
    const std::string url(reinterpret_cast<const char*>(data), size);
    check(oskit::URLComponents::percentDecoded(oskit::URLComponents::percentEncoded(url)) == url,
          "decoding undoes encoding");
    (void)oskit::URLComponents::queryItems(url);

    static const std::string dir = [] {
        const std::string d = omsa_fuzz::scratchDirectory() + "/routine";
        std::filesystem::create_directories(d + "/bundle");
        std::filesystem::create_directories(d + "/home");
        std::ofstream(d + "/bundle/TC.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>TEVCMS_GAMEID</key><string>7</string></dict></plist>";
        return d;
    }();
    oskit::Bundle::main().setResourcePath(dir + "/bundle");
    oskit::setHomeDirectory(dir + "/home");
    ShareVale& store = ShareVale::sharedInstance();
    store.setUserName(std::string("before"));
    TCmsSDK::handleOpenURL(url);
    if (url.rfind("TevCmsAliPayScheme7://", 0) != 0) {
        check(store.userName() == std::string("before"), "another scheme sets nothing");
    }
    return 0;
}
