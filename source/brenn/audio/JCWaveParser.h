#pragma once
// Decodes RIFF/WAVE files of PCM into clips. Stateless; one instance for the process.
#include "brenn/audio/JCWaveInfo.h"

namespace omsa {

class JCWaveParser {
public:
    static JCWaveParser* GetInstance();
    // Does nothing: the instance lives as long as the process.
    static void DelInstance() {}

    // A new clip, owned by the caller, or null (logged) when the bytes are no WAVE file
    // the clip reader takes.
    JCWaveInfo* GetWaveInfoFromBuffer(unsigned char* bytes, int length);

private:
    JCWaveParser() = default;
};

}  // namespace omsa
