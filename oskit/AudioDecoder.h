#pragma once
// The sound of a music file as 16-bit signed PCM, interleaved, mono or stereo, at the
// file's own rate: what the music player (AudioPlayer.h, the stand-in for AVAudioPlayer)
// streams into OpenAL. The kind of file is chosen by its first bytes, never by its
// name: RIFF WAVE (PCM of 8 or 16 bits), Ogg Vorbis (through vorbisfile) and MPEG audio
// (through libmpg123, with or without an ID3v2 tag in front). A file that is none of
// them, has more than two channels, or whose headers are broken is refused when it is
// opened, with the reason; damage found later while decoding is a decode error.
//
// One thread at a time: the player's own thread once it plays.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace oskit {

class AudioDecoder {
public:
    enum class Kind { Wave, OggVorbis, Mpeg };

    // The decoder of the file; null with the reason in error when it cannot be read or
    // decoded.
    static std::unique_ptr<AudioDecoder> open(const std::string& path, std::string& error);
    // The same over a stream that can seek (a file, or memory through fmemopen); the
    // decoder takes it over and closes it, also when it refuses it.
    static std::unique_ptr<AudioDecoder> open(FILE* stream, std::string& error);

    virtual ~AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    Kind kind() const { return m_eKind; }
    int sampleRate() const { return m_nRate; }
    int channels() const { return m_nChannels; }
    // The length in seconds; 0 when the stream does not tell.
    virtual double duration() = 0;
    // Fills up to frames frames (frames x channels samples) from the current position;
    // the number of frames read, 0 at the end of the sound, -1 on a decode error (its
    // reason in error()). A file cut short ends where it is cut.
    virtual long read(int16_t* pcm, long frames) = 0;
    // Moves to the position, in seconds from the start (past the end: to the end);
    // false when the stream cannot move there.
    virtual bool seek(double seconds) = 0;
    const std::string& error() const { return m_sError; }

protected:
    AudioDecoder(Kind kind, int rate, int channels) : m_eKind(kind), m_nRate(rate), m_nChannels(channels) {}
    std::string m_sError;

private:
    const Kind m_eKind;
    const int m_nRate;
    const int m_nChannels;
};

}  // namespace oskit
