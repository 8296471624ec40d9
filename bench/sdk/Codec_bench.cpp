// The platform wire codec over a 64 KiB JSON request: coding it (JSON, base64 lines,
// scramble, gzip) and decoding the same request as a reply (inflate, unscramble, strict
// base64, JSON), against two references in the same run:
//   BM_ZlibGzipOfJson: zlib's gzip of the JSON bytes alone (the goal: the round trip at
//   most 3 times this).
//   zlib of the coded text: the zlib work the wire format itself asks for, with the
//   codec's zlib parameters: gzip of the request's scrambled text (some 5.4 times the
//   JSON's bytes, and far slower to match than JSON per byte) and inflating the reply,
//   into buffers made outside the timing. The round trip over this is what the codec's
//   own steps and buffers add.
// BM_CodecOverGzipRatio times the three in alternating rounds in thread CPU time, so
// that a loaded machine slows them alike: "ratio" is the round trip over the gzip of the
// JSON, "ratio_coded" the round trip over the zlib of the coded text (medians of the
// rounds).
#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"
#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"

namespace {

const std::string kTable = "Zq0Wx1Ec2Rv3Tb4Yn5Um6Il7Ok8Pj9Ah-Sg_Df.Fs~Gd!Ha*Jp(Ko)Li$Mu@Ny^%";

// A flat request of short keys and values, some 64 KiB as compact JSON.
const nlohmann::json& request() {
    static const nlohmann::json dictionary = [] {
        nlohmann::json d = nlohmann::json::object();
        std::mt19937 rng(7);
        const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int i = 0; d.dump().size() < 64 * 1024; ++i) {
            std::string value;
            for (int k = 0; k < 24; ++k) value.push_back(letters[rng() % letters.size()]);
            std::string key = "k";
            key += std::to_string(i);
            d[key] = value;
        }
        return d;
    }();
    return dictionary;
}

// The same dictionary as the server codes a reply: base64 on one line.
std::string replyBody() {
    std::string base64;
    for (char c : DecodeGzipBase64::base64Lines(request().dump())) {
        if (c != '\r' && c != '\n') base64.push_back(c);
    }
    return *qdlLFCGzipUtillity::gzipData(DecodeGzipBase64::scramble(base64, kTable));
}

void BM_CodecRoundTrip(benchmark::State& state) {
    const nlohmann::json& dictionary = request();
    const std::string reply = replyBody();
    for (auto _ : state) {
        std::optional<std::string> body = DecodeGzipBase64::codingJSON(dictionary, kTable);
        nlohmann::json decoded = DecodeGzipBase64::decodingJSON(reply, kTable);
        benchmark::DoNotOptimize(body);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dictionary.dump().size()));
}
BENCHMARK(BM_CodecRoundTrip)->Unit(benchmark::kMicrosecond);

// A gzip stream of the bytes, as the codec compresses, into out.
size_t gzipInto(const std::string& bytes, std::string& out) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    return stream.total_out;
}

// The zlib work of the wire format: the request's scrambled text gzipped, the reply
// inflated, into buffers made once.
class CodedTextZlib {
public:
    CodedTextZlib()
        : m_text(DecodeGzipBase64::scramble(DecodeGzipBase64::base64Lines(request().dump()), kTable)),
          m_reply(replyBody()),
          m_out(compressBound(m_text.size()) + 32, '\0'),
          m_inflated(m_text.size() + 32, '\0') {}

    // False when the reply does not inflate.
    bool run() {
        benchmark::DoNotOptimize(gzipInto(m_text, m_out));
        z_stream stream{};
        inflateInit2(&stream, 47);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_reply.data()));
        stream.avail_in = static_cast<uInt>(m_reply.size());
        stream.next_out = reinterpret_cast<Bytef*>(m_inflated.data());
        stream.avail_out = static_cast<uInt>(m_inflated.size());
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(m_inflated.data());
        return result == Z_STREAM_END;
    }

    size_t textSize() const { return m_text.size(); }

private:
    std::string m_text;
    std::string m_reply;
    std::string m_out;
    std::string m_inflated;
};

void BM_ZlibGzipOfJson(benchmark::State& state) {
    const std::string json = request().dump();
    std::string out(compressBound(json.size()) + 32, '\0');
    for (auto _ : state) benchmark::DoNotOptimize(gzipInto(json, out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_ZlibGzipOfJson)->Unit(benchmark::kMicrosecond);

void BM_CodecOverGzipRatio(benchmark::State& state) {
    const nlohmann::json& dictionary = request();
    const std::string json = dictionary.dump();
    const std::string reply = replyBody();
    std::string out(compressBound(json.size()) + 32, '\0');
    CodedTextZlib coded;
    auto now = [] {
        timespec cpu;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
    };
    std::vector<double> codec, gzip, zlib, ratios, codedRatios;
    for (auto _ : state) {
        const double t0 = now();
        std::optional<std::string> body = DecodeGzipBase64::codingJSON(dictionary, kTable);
        nlohmann::json decoded = DecodeGzipBase64::decodingJSON(reply, kTable);
        benchmark::DoNotOptimize(body);
        benchmark::DoNotOptimize(decoded);
        const double t1 = now();
        benchmark::DoNotOptimize(gzipInto(json, out));
        const double t2 = now();
        if (!coded.run()) state.SkipWithError("the reply did not inflate");
        const double t3 = now();
        codec.push_back(t1 - t0);
        gzip.push_back(t2 - t1);
        zlib.push_back(t3 - t2);
        ratios.push_back(codec.back() / gzip.back());
        codedRatios.push_back(codec.back() / zlib.back());
    }
    state.counters["codec_ms"] = omsa_bench::median(codec);
    state.counters["gzip_json_ms"] = omsa_bench::median(gzip);
    state.counters["zlib_coded_ms"] = omsa_bench::median(zlib);
    state.counters["ratio"] = omsa_bench::median(ratios);
    state.counters["ratio_coded"] = omsa_bench::median(codedRatios);
    state.counters["scrambled/json"] = static_cast<double>(coded.textSize()) / static_cast<double>(json.size());
}
BENCHMARK(BM_CodecOverGzipRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
