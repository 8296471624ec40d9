// Music decoders (WAVE, Ogg Vorbis, MPEG audio) for the music player; see AudioDecoder.h.
#include "oskit/AudioDecoder.h"

#include <mpg123.h>
#include <sys/types.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace oskit {

namespace {

// Turns a sound file into interleaved 16-bit PCM. The two open functions at the end put the stream
// in an owning FilePtr, look at its first twelve bytes, rewind it and hand it to one of three
// decoders, whose own open checks the headers and returns a ready decoder, or null with the
// reason. From then on read and seek share one position in the stream, so a read carries on where
// the last call left off. The WAVE decoder reads the file itself; vorbisfile and libmpg123 pull
// their bytes through small stdio callbacks.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Each byte is widened to 32 bits before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a plain int. The bytes 10 B1 02 00 give 0x0002B110, which is 176400.
uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// ---- RIFF WAVE ----------------------------------------------------------------------

class WaveDecoder final : public AudioDecoder {
public:
    // m_nFrames divides by m_nBytesPerFrame, so that member has to stay declared before it. The
    // division drops a partial frame at the end: 1003 bytes of 16-bit stereo, 4 bytes a frame,
    // make 250 frames.
    WaveDecoder(FilePtr file, int rate, int channels, int bits, long dataStart, long dataBytes)
        : AudioDecoder(Kind::Wave, rate, channels),
          m_pFile(std::move(file)),
          m_nBytesPerFrame(channels * bits / 8),
          m_nBits(bits),
          m_nDataStart(dataStart),
          m_nFrames(dataBytes / m_nBytesPerFrame) {}

    // Walks the chunks after "RIFF....WAVE": "fmt " must come before "data"; others are
    // skipped. A data chunk that claims more than the file holds ends with the file.
    static std::unique_ptr<AudioDecoder> open(FilePtr file, std::string& error) {
        unsigned char head[12];
        if (std::fread(head, 1, 12, file.get()) != 12) return fail("the RIFF header is cut short", error);
        bool haveFormat = false;
        int format = 0, channels = 0, bits = 0, blockAlign = 0;
        uint32_t rate = 0;
        for (;;) {
            unsigned char chunk[8];
            // Running out of chunks is how a file without sound data is noticed; haveFormat tells
            // which of the two needed chunks is missing.
            if (std::fread(chunk, 1, 8, file.get()) != 8) {
                return fail(haveFormat ? "no data chunk" : "no fmt chunk", error);
            }
            const uint32_t size = le32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                if (size < 16) return fail("the fmt chunk is too short", error);
                unsigned char fmt[40] = {};
                // Reads at most the 40 bytes that are looked at; a longer chunk has its rest
                // skipped below, and a plain 16-byte one leaves the remainder zero.
                const size_t want = std::min<size_t>(size, sizeof fmt);
                if (std::fread(fmt, 1, want, file.get()) != want) return fail("the fmt chunk is cut short", error);
                format = le16(fmt);
                channels = le16(fmt + 2);
                rate = le32(fmt + 4);
                blockAlign = le16(fmt + 12);
                bits = le16(fmt + 14);
                // WAVE_FORMAT_EXTENSIBLE names its coding in the first two bytes of its
                // sub-format GUID.
                if (format == 0xFFFE && size >= 40) format = le16(fmt + 24);
                // Chunks are padded to an even length and the size leaves the pad byte out, so an
                // odd size moves one byte further. Without it the next chunk header would be read
                // one byte off.
                if (!skip(file.get(), size - want + (size & 1))) return fail("the fmt chunk is cut short", error);
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat) return fail("the data chunk comes before the fmt chunk", error);
                // The format is judged here and not in the fmt chunk, so the checks run once, just
                // before the values are used.
                if (format != 1) return fail("the sound is not PCM (format " + std::to_string(format) + ")", error);
                if (channels != 1 && channels != 2) {
                    return fail(std::to_string(channels) + " channels (1 or 2 can be played)", error);
                }
                if (bits != 8 && bits != 16) return fail(std::to_string(bits) + " bits a sample (8 or 16 can be played)", error);
                if (rate < 1000 || rate > 384000) return fail("the sample rate " + std::to_string(rate) + " is out of range", error);
                // 16-bit stereo has to say 4 and 8-bit mono 1. Both read and seek count in frames
                // of this size, so a file that packs its samples otherwise is refused.
                if (blockAlign != channels * bits / 8) return fail("the block size does not match the format", error);
                const long start = std::ftell(file.get());
                if (start < 0 || std::fseek(file.get(), 0, SEEK_END) != 0) return fail("the file cannot seek", error);
                const long end = std::ftell(file.get());
                // With 1000 bytes claimed and 600 left in the file, the sound is 600 bytes long.
                const long bytes = std::min<long>(static_cast<long>(size), end - start);
                if (std::fseek(file.get(), start, SEEK_SET) != 0) return fail("the file cannot seek", error);
                return std::make_unique<WaveDecoder>(std::move(file), static_cast<int>(rate), channels, bits, start,
                                                     bytes);
            } else if (!skip(file.get(), static_cast<uint64_t>(size) + (size & 1))) {
                return fail("a chunk runs past the end of the file", error);
            }
        }
    }

    double duration() override { return static_cast<double>(m_nFrames) / sampleRate(); }

    long read(int16_t* pcm, long frames) override {
        // Stops at the end of the data chunk, not of the file, so that chunks stored after the
        // sound are not played as samples.
        const long n = std::min(frames, m_nFrames - m_nPosition);
        if (n <= 0) return 0;
        const size_t bytes = static_cast<size_t>(n) * m_nBytesPerFrame;
        if (m_nBits == 16) {
            const size_t got = std::fread(pcm, 1, bytes, m_pFile.get());
            // Counts whole frames only: 10 bytes of 16-bit stereo are 2 frames, and the odd 2
            // bytes are not reported to the caller.
            const long whole = static_cast<long>(got / m_nBytesPerFrame);
            // Samples are little-endian in the file, as on this machine.
            m_nPosition += whole;
            if (whole < n) m_nFrames = m_nPosition;  // cut short: the sound ends here
            return whole;
        }
        // 8-bit samples need a buffer of their own, since each byte grows to two in pcm. It is a
        // member so that its memory is reused from one read to the next.
        m_vBytes.resize(bytes);
        const size_t got = std::fread(m_vBytes.data(), 1, bytes, m_pFile.get());
        // 8-bit WAVE samples are unsigned with silence at 128, so they are centred and then
        // scaled: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
        for (size_t i = 0; i < got; ++i) pcm[i] = static_cast<int16_t>((m_vBytes[i] - 128) << 8);
        const long whole = static_cast<long>(got / m_nBytesPerFrame);
        m_nPosition += whole;
        if (whole < n) m_nFrames = m_nPosition;
        return whole;
    }

    bool seek(double seconds) override {
        // Written as a negation so that NaN, which fails every comparison, also goes to the start
        // along with negative times.
        if (!(seconds >= 0)) seconds = 0;
        // The limit is applied while the value is still a double, so a huge time is cut to
        // m_nFrames before it becomes a long. At 44100 Hz, 1.5 seconds is frame 66150.
        const long frame = static_cast<long>(std::min(seconds * sampleRate(), static_cast<double>(m_nFrames)));
        if (std::fseek(m_pFile.get(), m_nDataStart + frame * m_nBytesPerFrame, SEEK_SET) != 0) return false;
        // Changed only after the file has moved, so a failed seek leaves the old frame count in
        // place.
        m_nPosition = frame;
        return true;
    }

private:
    static std::unique_ptr<AudioDecoder> fail(const std::string& why, std::string& error) {
        error = "WAVE: " + why;
        return nullptr;
    }
    // Moves forward by n bytes; false when that passes the end of the file.
    static bool skip(FILE* f, uint64_t n) {
        // fseek by itself succeeds beyond the end of a file, so the end is measured and compared
        // before the move.
        const long at = std::ftell(f);
        if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
        const long end = std::ftell(f);
        if (end < at || n > static_cast<uint64_t>(end - at)) return false;
        return std::fseek(f, at + static_cast<long>(n), SEEK_SET) == 0;
    }

    FilePtr m_pFile;
    const int m_nBytesPerFrame;
    const int m_nBits;
    const long m_nDataStart;
    // Starts as the length the data chunk gives and shrinks to m_nPosition when a read comes up
    // short; duration and seek then go by the shorter length.
    long m_nFrames;
    long m_nPosition = 0;
    std::vector<unsigned char> m_vBytes;
};

// ---- Ogg Vorbis -----------------------------------------------------------------------

size_t oggRead(void* ptr, size_t size, size_t count, void* file) { return std::fread(ptr, size, count, static_cast<FILE*>(file)); }
// vorbisfile wants 0 for success here, as fseek gives, and asks oggTell for the position
// separately.
int oggSeek(void* file, ogg_int64_t offset, int whence) {
    return std::fseek(static_cast<FILE*>(file), static_cast<long>(offset), whence);
}
// Reached through ov_clear once a stream has been opened; from then on nothing else closes the
// FILE.
int oggClose(void* file) { return std::fclose(static_cast<FILE*>(file)); }
long oggTell(void* file) { return std::ftell(static_cast<FILE*>(file)); }

// Serves both the codes of a failed open and the negative results of ov_read.
std::string vorbisError(long code) {
    switch (code) {
        case OV_EREAD: return "a read failed";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "an unknown Vorbis version";
        case OV_EBADHEADER: return "a broken Vorbis header";
        case OV_EFAULT: return "an internal decoder fault";
        case OV_EBADLINK: return "a broken link in the stream";
        case OV_EINVAL: return "an invalid stream";
        case OV_HOLE: return "a gap in the data";
        default: return "error " + std::to_string(code);
    }
}

class OggDecoder final : public AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> open(FilePtr file, std::string& error) {
        auto vf = std::make_unique<OggVorbis_File>();
        const ov_callbacks callbacks{oggRead, oggSeek, oggClose, oggTell};
        // The OggVorbis_File is on the heap and stays at that address when its pointer moves into
        // the decoder, since the library works on it in place. No bytes were read ahead, hence the
        // null buffer of length 0.
        const int opened = ov_open_callbacks(file.get(), vf.get(), nullptr, 0, callbacks);
        if (opened < 0) {
            // A refused stream stays ours to close.
            error = "Ogg Vorbis: " + vorbisError(opened);
            return nullptr;
        }
        file.release();  // vorbisfile closes it with ov_clear
        const vorbis_info* info = ov_info(vf.get(), -1);
        if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate < 1000 || info->rate > 384000) {
            error = info == nullptr ? "Ogg Vorbis: no stream information"
                                    : "Ogg Vorbis: " + std::to_string(info->channels) + " channels at " +
                                          std::to_string(info->rate) + " Hz cannot be played";
            // The file was released above, so ov_clear is what closes it on this path.
            ov_clear(vf.get());
            return nullptr;
        }
        return std::unique_ptr<AudioDecoder>(new OggDecoder(std::move(vf), static_cast<int>(info->rate), info->channels));
    }

    // Closes the FILE through oggClose and frees what the library holds; the unique_ptr then frees
    // just the struct.
    ~OggDecoder() override { ov_clear(m_pFile.get()); }

    double duration() override {
        // The -1 asks for the whole stream, all links together. A length that cannot be told comes
        // back negative and is turned into 0.
        const double total = ov_time_total(m_pFile.get(), -1);
        return total > 0 ? total : 0;
    }

    long read(int16_t* pcm, long frames) override {
        long done = 0;
        const int frameBytes = channels() * 2;
        // ov_read hands out no more than about a packet at a time, so it is called until the
        // request is filled or the stream ends. The request is capped at 1 MiB to fit its int
        // argument.
        while (done < frames) {
            int link = 0;
            const long got = ov_read(m_pFile.get(), reinterpret_cast<char*>(pcm + done * channels()),
                                     static_cast<int>(std::min<long>((frames - done) * frameBytes, 1 << 20)),
                                     0 /* little-endian */, 2, 1, &link);
            if (got == 0) break;
            if (got < 0) {
                m_sError = vorbisError(got);
                return -1;
            }
            // A chained stream may change its format from one link to the next.
            const vorbis_info* info = ov_info(m_pFile.get(), link);
            // The samples of the new link are already in pcm by now, but returning -1 tells the
            // caller to use none of this call's output.
            if (info == nullptr || info->channels != channels() || info->rate != sampleRate()) {
                m_sError = "the stream changes its format";
                return -1;
            }
            done += got / frameBytes;
        }
        return done;
    }

    bool seek(double seconds) override {
        if (!(seconds >= 0)) seconds = 0;
        const double total = duration();
        // ov_time_seek refuses a time past the end, so such a time is sent to the last sample
        // position instead. When the length is unknown, total is 0 and the time goes to the
        // library as it is.
        if (total > 0 && seconds >= total) {
            // Past the end: the next read finds the end.
            return ov_pcm_seek(m_pFile.get(), ov_pcm_total(m_pFile.get(), -1)) == 0;
        }
        return ov_time_seek(m_pFile.get(), seconds) == 0;
    }

private:
    OggDecoder(std::unique_ptr<OggVorbis_File> vf, int rate, int channels)
        : AudioDecoder(Kind::OggVorbis, rate, channels), m_pFile(std::move(vf)) {}
    std::unique_ptr<OggVorbis_File> m_pFile;
};

// ---- MPEG audio -------------------------------------------------------------------------

mpg123_ssize_t mpegRead(void* file, void* buffer, size_t bytes) {
    const size_t got = std::fread(buffer, 1, bytes, static_cast<FILE*>(file));
    return got == 0 && std::ferror(static_cast<FILE*>(file)) ? -1 : static_cast<mpg123_ssize_t>(got);
}
// Has to return the new offset, as lseek does, where fseek gives just 0, so the position is asked
// for after the move.
off_t mpegSeek(void* file, off_t offset, int whence) {
    FILE* f = static_cast<FILE*>(file);
    if (std::fseek(f, static_cast<long>(offset), whence) != 0) return -1;
    return static_cast<off_t>(std::ftell(f));
}

class MpegDecoder final : public AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> open(FilePtr file, std::string& error) {
        // Files may be opened on several threads, and the library's set-up has to be finished
        // before the first handle is made; call_once makes later callers wait for it.
        static std::once_flag s_init;
        std::call_once(s_init, [] { mpg123_init(); });
        int code = MPG123_OK;
        mpg123_handle* h = mpg123_new(nullptr, &code);
        if (h == nullptr) {
            error = std::string("MPEG: ") + mpg123_plain_strerror(code);
            return nullptr;
        }
        // The message arrives as a std::string, already copied from the handle's own text, so
        // deleting the handle here does not pull it away. The file closes when open returns.
        auto fail = [&](const std::string& why) -> std::unique_ptr<AudioDecoder> {
            error = "MPEG: " + why;
            mpg123_delete(h);
            return nullptr;
        };
        // The library writes nothing of its own to standard error; its errors come back here.
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Clears the list of permitted outputs, then allows each rate the library knows in 16
        // bits, mono or stereo. Without this it could choose another sample encoding, which read
        // could not put into int16_t.
        mpg123_format_none(h);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The null is the clean-up callback: the library does not close the FILE, which stays with
        // FilePtr.
        if (mpg123_replace_reader_handle(h, mpegRead, mpegSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(h, file.get()) != MPG123_OK) {
            return fail(mpg123_strerror(h));
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        // Makes the library parse up to the first audio frame, so a file without a usable one is
        // refused now and not at the first read.
        if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) return fail(mpg123_strerror(h));
        if ((channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
            return fail("the stream's format cannot be played");
        }
        return std::unique_ptr<AudioDecoder>(new MpegDecoder(h, std::move(file), static_cast<int>(rate), channels));
    }

    // The handle goes first; m_pFile closes after this body, when the members are destroyed, so
    // the library does not meet a closed FILE.
    ~MpegDecoder() override {
        mpg123_close(m_pHandle);
        mpg123_delete(m_pHandle);
    }

    double duration() override {
        // Counted in samples per channel, so dividing by the rate is right for stereo too. A
        // negative result means the length is not known.
        const off_t samples = mpg123_length(m_pHandle);
        return samples > 0 ? static_cast<double>(samples) / sampleRate() : 0;
    }

    long read(int16_t* pcm, long frames) override {
        long done = 0;
        const size_t frameBytes = static_cast<size_t>(channels()) * 2;
        while (done < frames) {
            size_t got = 0;
            const int code = mpg123_read(m_pHandle, reinterpret_cast<unsigned char*>(pcm + done * channels()),
                                         static_cast<size_t>(frames - done) * frameBytes, &got);
            // Counted before the code is looked at, since the last samples can arrive together
            // with MPG123_DONE.
            done += static_cast<long>(got / frameBytes);
            if (code == MPG123_DONE) break;
            // This is a notice and not a failure. If the format is the one already in use, the
            // loop reads on; otherwise the caller's buffers no longer fit the sound.
            if (code == MPG123_NEW_FORMAT) {
                long rate = 0;
                int ch = 0, enc = 0;
                mpg123_getformat(m_pHandle, &rate, &ch, &enc);
                if (rate != sampleRate() || ch != channels() || enc != MPG123_ENC_SIGNED_16) {
                    m_sError = "the stream changes its format";
                    return -1;
                }
                continue;
            }
            if (code != MPG123_OK) {
                m_sError = mpg123_strerror(m_pHandle);
                return -1;
            }
            // A successful call that yields nothing would otherwise keep this loop turning for
            // ever.
            if (got == 0) break;
        }
        return done;
    }

    bool seek(double seconds) override {
        if (!(seconds >= 0)) seconds = 0;
        // The library counts in samples per channel and returns the offset it reached, or a
        // negative code, so 0 is a success.
        return mpg123_seek(m_pHandle, static_cast<off_t>(std::llround(seconds * sampleRate())), SEEK_SET) >= 0;
    }

private:
    MpegDecoder(mpg123_handle* h, FilePtr file, int rate, int channels)
        : AudioDecoder(Kind::Mpeg, rate, channels), m_pHandle(h), m_pFile(std::move(file)) {}
    mpg123_handle* const m_pHandle;
    FilePtr m_pFile;  // read by the handle; closed after it
};

// An MPEG audio frame header: 11 sync bits, a known version, layer I to III, a bit-rate
// index other than 15 and a known sample rate.
bool looksLikeMpegFrame(const unsigned char* p) {
    // The bytes FF FB 90 pass: the sync bits are set, the version bits are 0x18, the layer bits
    // 0x02, the bit-rate index is 9 and the rate index 0. Text or another binary format rarely
    // gets through all five tests.
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[1] & 0x18) != 0x08 && (p[1] & 0x06) != 0 &&
           (p[2] & 0xF0) != 0xF0 && (p[2] & 0x0C) != 0x0C;
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::string& path, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return open(f, error);
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(FILE* stream, std::string& error) {
    // Owned from the first line, so each return below closes the stream unless a decoder has taken
    // it.
    FilePtr file(stream);
    if (!file) {
        error = "no file";
        return nullptr;
    }
    unsigned char magic[12] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file.get());
    // The decoders expect to start at the first byte. This also turns away pipes and the like
    // early, since the decoders depend on seeking.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        error = "the file cannot seek";
        return nullptr;
    }
    if (got >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) {
        return WaveDecoder::open(std::move(file), error);
    }
    if (got >= 4 && std::memcmp(magic, "OggS", 4) == 0) return OggDecoder::open(std::move(file), error);
    // A tag is recognised by its three letters alone, and the frames behind it are left for
    // libmpg123 to find.
    if ((got >= 3 && std::memcmp(magic, "ID3", 3) == 0) || (got >= 4 && looksLikeMpegFrame(magic))) {
        return MpegDecoder::open(std::move(file), error);
    }
    error = got == 0 ? "the file is empty" : "not a WAVE, Ogg Vorbis or MPEG audio file";
    return nullptr;
}

}  // namespace oskit
