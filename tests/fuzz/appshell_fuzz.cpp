// What the application shell reads from the bundle and the script: the launch screen's
// LaunchScreen.json, a colour text, and a payment or role text the script hands the SDK
// glue. The input's first byte picks the reader, the rest is its text.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKGameRoleInfo.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKPayOrderInfo.h"
#include "tarkoBT/LaunchView.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput input(data, size);
    const uint8_t which = input.byte();
    const std::string text = input.rest();
    switch (which % 3) {
        case 0: {
            LaunchView::Screen screen;
            std::string error;
            if (!LaunchView::parseScreen(text, screen, error)) {
                check(!error.empty(), "a refused screen says why");
                check(screen.labels.empty() && screen.background.empty(), "a refused screen holds nothing");
            }
            break;
        }
        case 1: {
            const oskit::Color c = oskit::colorWithHexString(text);
            check(c.alpha == 0 || c.alpha == 1, "opaque or clear");
            check(c.red >= 0 && c.red <= 1 && c.green >= 0 && c.green <= 1 && c.blue >= 0 && c.blue <= 1,
                  "channels from 0 to 1");
            break;
        }
        default: {
            const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
            ZUGameSDKGameRoleInfo role;
            ZUGameSDKPayOrderInfo order;
            role.fill(json, true);
            order.fill(json);
            check(!role.describe().empty() && !order.describe().empty(), "described");
            break;
        }
    }
    return 0;
}
