#pragma once
// Sound files made by the tests themselves: a tone as 16-bit WAVE, as Ogg Vorbis
// (encoded with libvorbisenc) and, since no MPEG encoder is at hand, MPEG-1 layer III
// frames of silence (frames whose side information asks for no data decode to silence),
// optionally behind an ID3v2 tag.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace omsa_test {

// The tone's sample i of channel c, in -1 to 1.
inline double toneAt(long i, int rate, int c) { return 0.25 * std::sin(2 * M_PI * (440.0 + 110.0 * c) * i / rate); }

inline void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file's bytes: PCM of 8 or 16 bits, the tone for the given seconds.
inline std::string waveBytes(int rate, int channels, int bits, double seconds) {
    const long frames = std::lround(rate * seconds);
    std::string data;
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double v = toneAt(i, rate, c);
            if (bits == 8) {
                data.push_back(static_cast<char>(std::lround(128 + 127 * v)));
            } else {
                putLE(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767 * v))), 2);
            }
        }
    }
    std::string out = "RIFF";
    putLE(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, static_cast<uint32_t>(channels), 2);
    putLE(out, static_cast<uint32_t>(rate), 4);
    putLE(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    putLE(out, static_cast<uint32_t>(channels * bits / 8), 2);
    putLE(out, static_cast<uint32_t>(bits), 2);
    out += "data";
    putLE(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

// An Ogg Vorbis file's bytes: the tone for the given seconds (with noise, which packs
// badly, into many small pages); empty when the encoder refuses the format.
inline std::string oggBytes(int rate, int channels, double seconds, float quality = 0.1f, bool noise = false) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x0B5A);
    ogg_page page;
    auto writePage = [&] {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page) != 0) writePage();

    const long frames = std::lround(rate * seconds);
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) writePage();
            }
        }
    };
    uint32_t seed = 1;
    for (long at = 0; at < frames;) {
        const long n = std::min<long>(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double hiss = noise ? (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 0.5 : 0;
                buffer[c][i] = static_cast<float>(toneAt(at + i, rate, c) + hiss);
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
        at += n;
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0) writePage();

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// One second of noisy Ogg Vorbis in small pages whose sixth page (the fourth of sound)
// is damaged: the data breaks off after some 8192 frames, a fifth of a second in.
inline std::string damagedOggBytes() {
    std::string bytes = oggBytes(44100, 2, 1.0, 1.0f, true);
    size_t page = 0;
    for (int n = 0; n <= 5 && page != std::string::npos; ++n) page = bytes.find("OggS", n == 0 ? 0 : page + 1);
    if (page == std::string::npos || page + 60 > bytes.size()) return bytes;
    for (size_t i = page + 40; i < page + 60; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

// MPEG-1 layer III at 128 kbit/s and 44100 Hz: frames of 417 bytes, 1152 samples each,
// whose side information asks for no data, so each decodes to silence. With id3, an
// ID3v2.4 tag of 20 bytes comes first.
inline std::string mpegSilenceBytes(int frames, bool stereo, bool id3 = false) {
    std::string out;
    if (id3) {
        out = std::string("ID3\x04\x00\x00\x00\x00\x00\x0A", 10);
        out.append(10, '\0');
    }
    for (int i = 0; i < frames; ++i) {
        std::string frame(417, '\0');
        frame[0] = static_cast<char>(0xFF);
        frame[1] = static_cast<char>(0xFB);
        frame[2] = static_cast<char>(0x90);
        frame[3] = static_cast<char>(stereo ? 0x00 : 0xC0);
        out += frame;
    }
    return out;
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace omsa_test
