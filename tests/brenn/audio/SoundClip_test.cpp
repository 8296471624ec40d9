// Decoding sound clips: RIFF/WAVE files of PCM (chunk scan, odd sizes, truncated and
// lying headers) and whole Ogg Vorbis files into 16-bit PCM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brenn/audio/JCOggParser.h"
#include "brenn/audio/JCWaveInfo.h"
#include "brenn/audio/JCWaveParser.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"

namespace OMSA_UNITY_ID {

using omsa::JCOggParser;
using omsa::JCWaveInfo;
using omsa::JCWaveParser;
using omsa_test::putLE;

// Builds sound files in memory, sends them through the two shared parsers and compares the
// resulting JCWaveInfo, or the logged error when null comes back. Wave files are put together from
// chunk, fmtBody and riff, so a case can bend a single field; here the size written in the header
// is given apart from the body, which lets it lie. No pad byte is added after an odd body, so a
// case that wants one adds it itself. The parse and decodeOgg helpers own the result and drop the
// input before the checks run. The last test works directly on the Ogg parser's growing buffer.
std::string chunk(const std::string& id, const std::string& body, uint32_t claimed) {
    std::string out = id;
    putLE(out, claimed, 4);
    return out + body;
}
std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, static_cast<uint32_t>(body.size()));
}

// A 16-bit mono 8000 Hz format chunk body, 16 bytes (18 with the extra size).
std::string fmtBody(bool extra = false, uint16_t bits = 16) {
    std::string out;
    // Format tag 1 is linear PCM; the next field is the channel count, also 1.
    putLE(out, 1, 2);
    putLE(out, 1, 2);
    putLE(out, 8000, 4);
    // Bytes per second: 8000 frames of 2 bytes each. The 2 after it is the size of one frame.
    putLE(out, 16000, 4);
    putLE(out, 2, 2);
    putLE(out, bits, 2);
    if (extra) putLE(out, 0, 2);
    return out;
}

std::string riff(const std::string& chunks) {
    std::string out = "RIFF";
    // The RIFF size counts the "WAVE" tag and the chunks but not the 8 bytes before them. With a
    // 24-byte format chunk and a 16-byte data chunk it is 4 + 40 = 44, in a file of 52 bytes.
    putLE(out, static_cast<uint32_t>(4 + chunks.size()), 4);
    return out + "WAVE" + chunks;
}

// Empty input still gets a non-null pointer, with length 0, so it tests the length check and not
// the null check. The block is freed on return while the tests read the PCM later, so the clip
// must hold a copy of its own.
std::unique_ptr<JCWaveInfo> parse(std::string bytes) {
    // The bytes are copied into a block of exactly their size, so that ASan sees any
    // read past their end.
    auto block = std::make_unique<unsigned char[]>(bytes.size() + (bytes.empty() ? 1 : 0));
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return std::unique_ptr<JCWaveInfo>(
        JCWaveParser::GetInstance()->GetWaveInfoFromBuffer(block.get(), static_cast<int>(bytes.size())));
}

struct WaveCase {
    const char* name;
    std::string bytes;
    int pcmLength;            // -1: refused
    const char* log;          // the error line of a refusal
    std::string pcmStart;     // the first PCM bytes expected
};

// Every case runs as a test of its own, named by the function at the end of the list below. Those
// names must be unique and made of letters, digits or underscores, as GoogleTest demands.
class WaveFiles : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveFiles, AreReadOrRefusedWithinTheirBytes) {
    const WaveCase& c = GetParam();
    omsa_test::LogCapture log;
    std::unique_ptr<JCWaveInfo> info = parse(c.bytes);
    // A refusal has to give null and the expected log line; there is no clip to look at further.
    if (c.pcmLength < 0) {
        EXPECT_EQ(info, nullptr);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        return;
    }
    ASSERT_NE(info, nullptr) << log.text();
    EXPECT_EQ(info->m_nPCMLength, c.pcmLength);
    // All accepted cases use the fmtBody format, so these values are the same for each of them,
    // whatever other chunks surround it.
    EXPECT_EQ(info->m_nChannels, 1);
    EXPECT_EQ(info->m_nSamplesPerSec, 8000u);
    EXPECT_EQ(info->m_nBitsPerSample, 16);
    // Stops the test before the comparison below could read past a PCM block shorter than
    // expected.
    ASSERT_GE(static_cast<size_t>(info->m_nPCMLength), c.pcmStart.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info->m_pPCM.get()), c.pcmStart.size()), c.pcmStart);
}

// Eight bytes, which is four whole 16-bit mono samples, each byte different so that a shifted
// start shows.
const std::string kPcm = "ABCDEFGH";

// Accepted data is cut to whole samples: 5 bytes give 4, and 1 gives 0. A claim of 1000000 with 7
// bytes present is first cut to 7, then to 6. A format body may have 16 or 18 bytes; 16 + 24 = 40
// is refused. FormatCutShort keeps 20 of 24 bytes, the chunk header and 12 bytes of body. In the
// wrapping case 0xFFFFFFF8 plus the 8-byte header is 0 in 32 bits, so a plain sum would not move
// forward at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveFiles,
    testing::Values(
        WaveCase{"Plain", riff(chunk("fmt ", fmtBody()) + chunk("data", kPcm)), 8, "", kPcm},
        WaveCase{"ExtraFormatSize", riff(chunk("fmt ", fmtBody(true)) + chunk("data", kPcm)), 8, "", kPcm},
        WaveCase{"ListChunkSkipped", riff(chunk("fmt ", fmtBody()) + chunk("LIST", "INFOabcd") + chunk("data", kPcm)),
                 8, "", kPcm},
        WaveCase{"OddDataDropsItsLastByte", riff(chunk("fmt ", fmtBody()) + chunk("data", "ABCDE")), 4, "", "ABCD"},
        WaveCase{"DataOfOneByteIsEmpty", riff(chunk("fmt ", fmtBody()) + chunk("data", "A")), 0, "", ""},
        WaveCase{"OddChunkWithItsPadByte",
                 riff(chunk("fmt ", fmtBody()) + chunk("junk", "xyz") + std::string(1, '\0') + chunk("data", kPcm)), 8,
                 "", kPcm},
        WaveCase{"OddChunkWithoutPadByte", riff(chunk("fmt ", fmtBody()) + chunk("junk", "xyz") + chunk("data", kPcm)),
                 8, "", kPcm},
        WaveCase{"DataClaimingMoreIsCutAtTheEnd",
                 riff(chunk("fmt ", fmtBody()) + chunk("data", "ABCDEFG", 1000000)), 6, "", "ABCDEF"},
        WaveCase{"NotRiff", "RIFX" + riff(chunk("fmt ", fmtBody()) + chunk("data", kPcm)).substr(4), -1,
                 "JCWaveInfo::LoadData No a vaild wave file!\n", ""},
        WaveCase{"ShorterThanTheRiffHeader", std::string("RIFF\x10\0\0\0WAV", 11), -1,
                 "JCWaveInfo::LoadData No a vaild wave file!\n", ""},
        WaveCase{"Empty", "", -1, "JCWaveInfo::LoadData No a vaild wave file!\n", ""},
        WaveCase{"FormatNotFirst", riff(chunk("LIST", "abcd") + chunk("fmt ", fmtBody()) + chunk("data", kPcm)), -1,
                 "JCWaveInfo::LoadData we only support follow format", ""},
        WaveCase{"ExtensibleFormat", riff(chunk("fmt ", fmtBody() + std::string(24, '\0')) + chunk("data", kPcm)), -1,
                 "JCWaveInfo::LoadData we only support Format: linear PCM  size = 40", ""},
        WaveCase{"FormatCutShort", riff(chunk("fmt ", fmtBody()).substr(0, 20)), -1,
                 "JCWaveInfo::LoadData parse wav error", ""},
        WaveCase{"NoData", riff(chunk("fmt ", fmtBody()) + chunk("LIST", "abcdefgh")), -1,
                 "JCWaveInfo::LoadData parse wav error", ""},
        WaveCase{"ChunkSizeWrappingPastTheEnd",
                 riff(chunk("fmt ", fmtBody()) + chunk("LIST", "abcd", 0xFFFFFFF8u) + chunk("data", kPcm)), -1,
                 "JCWaveInfo::LoadData parse wav error", ""}),
    [](const testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(WaveParser, NullBytesAreRefused) {
    omsa_test::LogCapture log;
    // The length of 44 would suit a real file, so only the pointer check can refuse this call, and
    // it has its own log line.
    EXPECT_EQ(JCWaveParser::GetInstance()->GetWaveInfoFromBuffer(nullptr, 44), nullptr);
    EXPECT_TRUE(log.contains("JCWaveInfo::LoadData buffer == null"));
}

TEST(WaveParser, AToneKeepsItsSamplesAndFormat) {
    const std::string file = omsa_test::waveBytes(22050, 2, 16, 0.1);
    std::unique_ptr<JCWaveInfo> info = parse(file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_nChannels, 2);
    EXPECT_EQ(info->m_nSamplesPerSec, 22050u);
    // 0.1 seconds at 22050 Hz is 2205 frames of 4 bytes, 8820 bytes in all. The data units count
    // single samples, two per frame: 4410.
    EXPECT_EQ(info->m_nPCMLength, 2205 * 4);
    EXPECT_EQ(info->m_nDataUnits, 2205u * 2);
    // The samples start at byte 44: 12 bytes of RIFF header, 24 of format chunk and 8 of data
    // chunk header.
    EXPECT_EQ(std::memcmp(info->m_pPCM.get(), file.data() + 44, 2205 * 4), 0);
}

// ---- Ogg Vorbis ----

std::unique_ptr<JCWaveInfo> decodeOgg(const std::string& bytes) {
    // The parser takes a pointer to non-const bytes, hence the copy. Empty input is passed on as a
    // null pointer with length 0.
    std::vector<unsigned char> block(bytes.begin(), bytes.end());
    return std::unique_ptr<JCWaveInfo>(JCOggParser::GetInstance()->GetWaveInfo(
        nullptr, block.empty() ? nullptr : block.data(), static_cast<int>(block.size())));
}

TEST(OggParser, DecodesAWholeFileInto16BitPcm) {
    const std::string file = omsa_test::oggBytes(44100, 2, 3.0);
    ASSERT_FALSE(file.empty());
    std::unique_ptr<JCWaveInfo> info = decodeOgg(file);
    ASSERT_NE(info, nullptr);
    // Seconds times rate times channels times bytes per sample: 529200 bytes.
    EXPECT_EQ(info->m_nPCMLength, 3 * 44100 * 2 * 2);
    EXPECT_EQ(info->m_nChannels, 2);
    EXPECT_EQ(info->m_nSamplesPerSec, 44100u);
    EXPECT_EQ(info->m_nBitsPerSample, 16);
    // The tone is there: the left channel's loudest sample is near a quarter of full scale.
    const auto* samples = reinterpret_cast<const int16_t*>(info->m_pPCM.get());
    int peak = 0;
    // Samples alternate between left and right, so a step of 2 stays on the left channel. A
    // quarter of full scale is about 8192; the wide bounds allow for Vorbis being lossy.
    for (int i = 0; i < info->m_nPCMLength / 2; i += 2) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 11000);
}

// GetInstance hands out one shared parser, so a long clip followed by a short one would show
// leftovers. The first has 176400 bytes of PCM, the second must have exactly 11025 * 2 = 22050.
// Decoding the second file again must give the same bytes, whatever the parser kept from before.
TEST(OggParser, TheSecondClipHoldsOnlyItsOwnSamples) {
    std::unique_ptr<JCWaveInfo> first = decodeOgg(omsa_test::oggBytes(44100, 2, 1.0));
    std::unique_ptr<JCWaveInfo> second = decodeOgg(omsa_test::oggBytes(22050, 1, 0.5));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_nPCMLength, 11025 * 2);
    EXPECT_EQ(second->m_nChannels, 1);
    EXPECT_EQ(second->m_nSamplesPerSec, 22050u);
    std::unique_ptr<JCWaveInfo> again = decodeOgg(omsa_test::oggBytes(22050, 1, 0.5));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->m_nPCMLength, second->m_nPCMLength);
    EXPECT_EQ(std::memcmp(again->m_pPCM.get(), second->m_pPCM.get(), static_cast<size_t>(again->m_nPCMLength)), 0);
}

// The number in the log line tells the failures apart: the three inputs without complete Vorbis
// headers give error 0, the damaged page gives error 1. None of them may return a partly decoded
// clip.
TEST(OggParser, RefusesWhatDoesNotDecode) {
    const std::string good = omsa_test::oggBytes(44100, 1, 0.5);
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"empty", "", "JCOggParser::GetWaveInfo error 0"},
        {"not ogg", "RIFF....WAVEfmt not an ogg file at all, no", "JCOggParser::GetWaveInfo error 0"},
        {"headers only", good.substr(0, 60), "JCOggParser::GetWaveInfo error 0"},
        {"damaged page", omsa_test::damagedOggBytes(), "JCOggParser::GetWaveInfo error 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omsa_test::LogCapture log;
        EXPECT_EQ(decodeOgg(c.bytes), nullptr);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
}

// A minute of stereo PCM arrives in ov_read's packet-sized pieces: the buffer moves a
// handful of times (it at least doubles), never once per 44100 bytes, and keeps every
// byte in order; a piece larger than the doubled size gets room at once.
TEST(OggParser, TheBufferGrowsGeometricallyAndKeepsTheBytes) {
    JCOggParser* parser = JCOggParser::GetInstance();
    // Sets up the parser's buffer by hand, with nothing used yet. The block comes from malloc, so
    // whatever grows or releases it must belong to the same family of functions.
    parser->m_pBuffer.reset(static_cast<char*>(std::malloc(44100)));
    parser->m_nCapacity = 44100;
    parser->m_nUsed = 0;
    // A null source and a length of zero are both refused. Neither may move m_nUsed, or the byte
    // pattern checked from position 0 below would be off.
    EXPECT_FALSE(parser->copyBuffer(nullptr, 10));
    std::vector<char> piece(4096);
    EXPECT_FALSE(parser->copyBuffer(piece.data(), 0));

    // 10584000 bytes. Pieces of 4096 do not divide it evenly, so 2584 of them are copied, 10584064
    // bytes, which is why the used size is compared with "at least".
    constexpr int kMinute = 44100 * 4 * 60;
    int moves = 0;
    for (int at = 0; at < kMinute; at += static_cast<int>(piece.size())) {
        // The pattern repeats every 251 bytes, which does not divide 4096, so neighbouring pieces
        // differ and a lost, repeated or swapped one is noticed.
        for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((at + static_cast<int>(i)) % 251);
        const char* before = parser->m_pBuffer.get();
        ASSERT_TRUE(parser->copyBuffer(piece.data(), static_cast<int>(piece.size())));
        if (parser->m_pBuffer.get() != before) ++moves;
    }
    // Doubling 44100 eight times gives 11289600, enough for all the pieces, so 10 leaves a little
    // slack. Growing by 44100 each time would take about 240 steps.
    EXPECT_LE(moves, 10);
    const int used = parser->m_nUsed;
    EXPECT_GE(used, kMinute);
    EXPECT_GE(parser->m_nCapacity, used);
    bool inOrder = true;
    for (int i = 0; i < used && inOrder; ++i) inOrder = parser->m_pBuffer[i] == static_cast<char>(i % 251);
    EXPECT_TRUE(inOrder);

    // Twice the capacity on top of the bytes already used cannot fit after a single doubling, so
    // the new size has to follow the need.
    std::vector<char> large(static_cast<size_t>(parser->m_nCapacity) * 2, 'y');
    ASSERT_TRUE(parser->copyBuffer(large.data(), static_cast<int>(large.size())));
    EXPECT_EQ(parser->m_nUsed, used + static_cast<int>(large.size()));
    EXPECT_GE(parser->m_nCapacity, parser->m_nUsed);
    EXPECT_EQ(parser->m_pBuffer[parser->m_nUsed - 1], 'y');
    // The last byte from before the jump must still be in place, right in front of the new ones.
    EXPECT_EQ(parser->m_pBuffer[used - 1], static_cast<char>((used - 1) % 251));
}

}  // namespace OMSA_UNITY_ID
