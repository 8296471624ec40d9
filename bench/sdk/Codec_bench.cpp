// The platform wire codec over a 64 KiB JSON request: coding it (JSON, base64 lines,
// scramble, gzip) and decoding the same request as a reply (inflate, unscramble, strict
// base64, JSON), against zlib's gzip of the JSON bytes alone in the same run. Compare the
// time of BM_CodecRoundTrip with that of BM_ZlibGzipOfJson; the goal is at most 3 times.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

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

void BM_ZlibGzipOfJson(benchmark::State& state) {
    const std::string json = request().dump();
    std::string out(compressBound(json.size()) + 32, '\0');
    for (auto _ : state) {
        z_stream stream{};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
        stream.avail_in = static_cast<uInt>(json.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        deflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_ZlibGzipOfJson)->Unit(benchmark::kMicrosecond);

}  // namespace
