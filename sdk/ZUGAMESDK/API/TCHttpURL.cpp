// The URLs that carry the platform server's host; see TCHttpURL.h.
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"

#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

std::string server() { return SDKSettings::shared().platformServer(); }

// The host (and port) of the platform server.
std::string serverHost() {
    const std::string url = server();
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    return url.substr(start, url.find_first_of("/?#", start) - start);
}

}  // namespace

std::string SerVerURL() { return server() + "/sdkapicoupon2/"; }
std::string RefererURL() { return serverHost() + "://"; }
std::string GameBoxDownloadURL() { return server() + "/cdcloud/welcome/box"; }
std::string HTMLFORUSERCENTER() { return server() + "/appview/User/sdkuser"; }
std::string HTMLFORGOTPWD() { return server() + "/appview/User/forgetpwd"; }
