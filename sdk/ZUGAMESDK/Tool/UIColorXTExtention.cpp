// Colours from packed numbers; see UIColorXTExtention.h.
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

// Unpacks integers into colour channels by shifting, masking and dividing by the field's largest
// value, so a full field gives exactly 1.
oskit::Color UIColorXTExtention::fromHexValue(uint32_t value, double alpha) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha};
}

oskit::Color UIColorXTExtention::fromHexValue(uint32_t value) {
    const uint32_t alpha = (value >> 24) & 0xFF;
    // 0x80FF0000 gives alpha 128/255; a fully transparent colour needs the overload with an
    // explicit alpha.
    return fromHexValue(value, alpha != 0 ? alpha / 255.0 : 1.0);
}

oskit::Color UIColorXTExtention::fromShortHexValue(uint32_t value, double alpha) {
    return {((value >> 8) & 0xF) / 15.0, ((value >> 4) & 0xF) / 15.0, (value & 0xF) / 15.0, alpha};
}
