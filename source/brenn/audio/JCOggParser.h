#pragma once
// Decodes whole Ogg Vorbis files into clips of 16-bit signed PCM with vorbisfile. One
// instance for the process; it keeps one growing buffer that every decode reuses, so
// that a decode allocates only the clip's own copy. The buffer at least doubles when it
// grows, so a long clip costs a few copies, not one per 44100 bytes; it is malloc's
// memory, so that a large buffer grows by moving its pages, not by copying and touching
// them anew, and large blocks (the buffer, a long clip) are filled on huge pages. Script
// thread.
#include <cstdlib>
#include <memory>

#include "brenn/audio/JCWaveInfo.h"

namespace omsa {

class JCOggParser {
public:
    static JCOggParser* GetInstance();
    // Does nothing: the instance lives as long as the process.
    static void DelInstance() {}

    // A new clip, owned by the caller, of the file's bytes (path is unused: callers pass
    // null and the bytes), or null, logged "JCOggParser::GetWaveInfo error N", when the
    // bytes do not decode.
    JCWaveInfo* GetWaveInfo(const char* path, unsigned char* bytes, int length);
    // Appends to the accumulation buffer, growing it to twice its capacity (or to what
    // the bytes need when that is more); false for null bytes, a length below 1, a
    // total past 2^31-1 or no memory to grow.
    bool copyBuffer(char* bytes, int length);

    struct FreeBytes {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    // Allocated with malloc and grown with realloc.
    std::unique_ptr<char[], FreeBytes> m_pBuffer;
    int m_nCapacity = 44100;
    int m_nUsed = 0;

private:
    JCOggParser();
    // What each ov_read writes into before it is appended.
    std::unique_ptr<char[]> m_pChunk;
};

}  // namespace omsa
