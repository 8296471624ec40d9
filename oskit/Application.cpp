// The shared application (stands in for UIApplication); see Application.h.
#include "oskit/Application.h"

namespace oskit {

Application& Application::shared() {
    static Application application;
    return application;
}

}  // namespace oskit
