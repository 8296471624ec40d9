// The WebKitGTK functions, found once; see WebKitApi.h.
#include "oskit/web/WebKitApi.h"

#include <cstdio>

#include "oskit/LazyLibrary.h"

namespace oskit::web {

namespace {

// The table, or null when something is missing.
const WebKitApi* load() {
    static LazyLibrary library("libwebkit2gtk-4.1.so.0", "WebKitGTK");
    if (library.handle() == nullptr) return nullptr;
    static WebKitApi api;
    // A function that cannot be found does not end the run: the remaining names are still tried,
    // so one start lists every gap, and the partly filled table is then withheld.
    bool complete = true;
#define OSKIT_WEBKIT_RESOLVE(name)                                                               \
    api.name = library.resolve<decltype(&::name)>(#name);                                        \
    if (api.name == nullptr) {                                                                   \
        std::fprintf(stderr, "WebKitGTK cannot be used: it has no function %s\n", #name);        \
        complete = false;                                                                        \
    }
    OSKIT_WEBKIT_FUNCTIONS(OSKIT_WEBKIT_RESOLVE)
#undef OSKIT_WEBKIT_RESOLVE
    return complete ? &api : nullptr;
}

}  // namespace

const WebKitApi* webKitApi() {
    // Initialised once, even if several threads call first. A null result is kept as well, so a
    // failed load is neither tried nor reported again.
    static const WebKitApi* api = load();
    return api;
}

}  // namespace oskit::web
