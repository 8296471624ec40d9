/*
 * Allocates a clip and lets its own loader fill it from the bytes.
 */
#include "brenn/audio/JCWaveParser.h"

#include <memory>

namespace omsa {

JCWaveParser* JCWaveParser::GetInstance() {
    static JCWaveParser* s_pInstance = new JCWaveParser();
    return s_pInstance;
}

JCWaveInfo* JCWaveParser::GetWaveInfoFromBuffer(unsigned char* bytes, int length) {
    auto info = std::make_unique<JCWaveInfo>();
    // On failure the unique_ptr frees the clip, which may be partly filled.
    if (!info->LoadData(bytes, length)) return nullptr;
    return info.release();
}

}  // namespace omsa
