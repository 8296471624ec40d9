#include "brenn/JSGlobalMessage.h"

#include <cstdarg>
#include <string>

#include "common/util/JCFormat.h"
#include "platform/CToObjectC.h"

namespace omsa {

void alert(const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    // A text too long for the formatter's first buffer is cut at 4095 bytes.
    const std::string text = vformatString(format, args, 4096);
    va_end(args);
    CToObjectCAlert(text.c_str());
}

void OmsaAlert(const char* text) { CToObjectCAlert(text); }

}  // namespace omsa
