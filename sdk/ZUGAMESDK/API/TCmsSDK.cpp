// The platform SDK's entry; see TCmsSDK.h.
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"

#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"

void TCmsSDK::didFinishLaunching() {
    static bool started = false;  // main thread only
    if (started) return;
    started = true;
    VURizInitUtil::sharedInstance().initDidFinishLaunchingWithOptions();
}
