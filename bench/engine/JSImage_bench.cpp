// 200 PNG files of 256 x 256 loaded through the script's "image" from file:// URLs, on a
// whole engine (host, engine object, script thread, the image decode thread, the
// renderer taking each image), timed from the first src to the last onload; against
// reading and decoding the same files with the engine's PNG reader on one thread in the
// same run. Goal: within 1.3 times the reader that keeps its 200 bitmaps as the images
// do; a reader that frees each bitmap at once is measured beside it.
#include <JavaScriptCore/JavaScript.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/WholeEngine.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "common/JCBuffer.h"
#include "common/fileSystem/JCFileSystem.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/PngCodec.h"
#include "support/TempDir.h"

// Exported by the engine library: a full, synchronous collection.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace {

constexpr int kFiles = 200;
constexpr int kSide = 256;

// The files, written once: smooth gradients with a little pattern, so that they compress
// as pictures do rather than as noise or as one colour.
const omsa_test::TempDir& files() {
    static omsa_test::TempDir* dir = [] {
        auto* d = new omsa_test::TempDir();
        std::vector<char> rgba(static_cast<size_t>(kSide) * kSide * 4);
        for (int n = 0; n < kFiles; ++n) {
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    char* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
                    p[0] = static_cast<char>(x + n);
                    p[1] = static_cast<char>(y * 2 + ((x * y) & 7));
                    p[2] = static_cast<char>((x ^ y) + n * 3);
                    p[3] = static_cast<char>(255 - ((x + y) & 63));
                }
            }
            omsa::saveAsPng(rgba.data(), kSide, kSide, (*d / (std::to_string(n) + ".png")).c_str());
        }
        return d;
    }();
    return *dir;
}

// The engine as the program runs it, over no GL view, on the image test bundle, with
// loadAll(base, n) and dropAll() for the timed loop.
class Engine : public omsa_bench::WholeEngine {
public:
    Engine() : WholeEngine(OMSA_TEST_BUNDLES "/image") {
        onScript([] {
            omsa_bench::DoneReport::install();
            omsa::__JSRun::Run(
                "function loadAll(base, n) {"
                "  var left = n; window.all = [];"
                "  for (var i = 0; i < n; i++) {"
                "    var img = new image();"
                "    img.onload = function () { if (--left == 0) benchDone(n); };"
                "    img.onerror = function (code) { benchDone(-1000 - code); };"
                "    window.all.push(img);"
                "    img.src = base + i + '.png';"
                "  }"
                "}"
                "function dropAll() { window.all.forEach(function (img) { img.destroy(); }); window.all = []; }");
        });
    }
};

void BM_ImageLoad200Png256(benchmark::State& state) {
    const std::string start = "loadAll('file://" + files().path() + "/', " + std::to_string(kFiles) + ");";
    Engine engine;
    for (auto _ : state) {
        omsa_bench::DoneReport::expect();
        engine.onScript([&start] { omsa::__JSRun::Run(start.c_str()); });
        if (omsa_bench::DoneReport::wait() != kFiles) state.SkipWithError("an image failed to load");
        // The images go between the timed runs, so that each run starts from the same
        // ids and heap; their delete records reach the renderer with the next frames.
        state.PauseTiming();
        engine.onScript([] {
            omsa::__JSRun::Run("dropAll();");
            JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ImageLoad200Png256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The reference: the same files read and decoded one after the other on one thread.
// The 200 bitmaps are kept until all are decoded, as the 200 images keep theirs: the
// memory a picture is decoded into is new to the process in both, not the one bitmap
// freed a moment before.
void readAndDecodeAll(benchmark::State& state, bool keepAll) {
    std::vector<std::string> paths;
    for (int n = 0; n < kFiles; ++n) paths.push_back(files() / (std::to_string(n) + ".png"));
    std::vector<omsa::BitmapData> kept;
    kept.reserve(paths.size());
    for (auto _ : state) {
        for (const std::string& path : paths) {
            omsa::JCBuffer bytes;
            if (!omsa::readFileSync(path.c_str(), bytes, 0)) state.SkipWithError("a file cannot be read");
            omsa::BitmapData bitmap;
            bitmap.m_pImageData = omsa::ReadPNGFromMem(&bitmap, reinterpret_cast<const unsigned char*>(bytes.m_pPtr),
                                                       bytes.length());
            if (bitmap.m_pImageData == nullptr) state.SkipWithError("a file does not decode");
            benchmark::DoNotOptimize(bitmap.m_pImageData);
            if (keepAll) {
                kept.push_back(bitmap);
            } else {
                bitmap.releaseData();
            }
        }
        state.PauseTiming();
        for (omsa::BitmapData& bitmap : kept) bitmap.releaseData();
        kept.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_PngReaderOneThread200Png256(benchmark::State& state) { readAndDecodeAll(state, true); }
BENCHMARK(BM_PngReaderOneThread200Png256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// For comparison only: each bitmap freed before the next is decoded, so every decode
// writes into memory the one before warmed.
void BM_PngReaderOneThreadFreeingEach200Png256(benchmark::State& state) { readAndDecodeAll(state, false); }
BENCHMARK(BM_PngReaderOneThreadFreeingEach200Png256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
