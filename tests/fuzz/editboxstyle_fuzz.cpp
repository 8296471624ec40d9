// The edit box's style text: the input as a style applied to a box at a screen ratio of
// 2. Whatever the text, the box ends with a frame of whole-point sizes and a font size
// of half a whole number, and the walk never reads past the text.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/CToObjectCIOS.h"
#include "platform/OmsaEditBox.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    // The style reaches the box as a C text: it ends at the first zero byte.
    const std::string style(reinterpret_cast<const char*>(data), size);
    OmsaEditBox box(nullptr, nullptr, 2.0f);
    applyEditBoxStyle(box, style.c_str());
    const oskit::Rect& frame = box.m_pEditBox->frame();
    check(frame.width == std::floor(frame.width) && frame.height == std::floor(frame.height),
          "sizes are whole points");
    const double font = box.m_pEditBox->fontSize() * 2;
    check(font == std::floor(font), "the font size is a whole number of pixels over the ratio");
    return 0;
}
