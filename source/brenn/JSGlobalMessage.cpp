#include "brenn/JSGlobalMessage.h"

#include <cstdarg>
#include <string>

#include "brenn/JCPlatformBridge.h"
#include "common/util/JCFormat.h"

namespace omsa {

void alert(const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    // A text too long for the formatter's first buffer is cut at 4095 bytes.
    const std::string text = vformatString(format, args, 4096);
    va_end(args);
    platformBridge().alert(text.c_str());
}

void OmsaAlert(const char* text) { platformBridge().alert(text); }

}  // namespace omsa
