// Extracting every entry of a 50 MB archive of 2000 deflated files through "ZipFile"
// (a script loop of readFile, each entry checked and handed over in a new ArrayBuffer)
// against "unzip -p archive > /dev/null" on the same archive. The goal: at most 1.3
// times unzip ("ratio" in BM_ZipFileOverUnzipRatio, wall-clock time).
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSZip.h"

namespace {

using namespace omsa;

constexpr int kFiles = 2000;
// Text of 64 symbols at random deflates to about three quarters: 2000 files of 32 KB
// make an archive of about 50 MB.
constexpr size_t kFileSize = 32 * 1024;

// The archive, written once with libzip (deflate, default level) into a fresh directory.
class Archive {
public:
    Archive() {
        char pattern[] = "/tmp/omsa-zip-bench-XXXXXX";
        m_sDir = mkdtemp(pattern);
        m_sPath = m_sDir + "/bench.zip";
        int error = 0;
        zip_t* archive = zip_open(m_sPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        std::mt19937 rng(7);
        static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \n";
        m_vData.resize(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            std::string& data = m_vData[i];
            data.resize(kFileSize);
            for (char& c : data) c = kSymbols[rng() % 64];
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            const zip_int64_t index =
                zip_file_add(archive, ("dir" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".txt").c_str(),
                             source, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        }
        zip_close(archive);
        m_vData.clear();
    }
    ~Archive() {
        std::error_code error;
        std::filesystem::remove_all(m_sDir, error);
    }
    const std::string& path() const { return m_sPath; }

private:
    std::string m_sDir;
    std::string m_sPath;
    std::vector<std::string> m_vData;  // the sources until zip_close has read them
};

const Archive& archive() {
    static Archive s_archive;
    return s_archive;
}

// A script context with "ZipFile" and a function that opens the archive, reads every
// entry and closes it again.
class Fixture {
public:
    Fixture() {
        m_ctx = JSGlobalContextCreate(nullptr);
        __TlsData::SetCurContext(m_ctx);
        JSZip::exportJS();
        const std::string src = "(function () { var zip = new ZipFile(); zip.setSrc('" + archive().path() +
                                "'); var bytes = 0; for (var i = 0; i < " + std::to_string(kFiles) +
                                "; ++i) bytes += zip.readFile(i).byteLength; zip.close(); return bytes; })";
        JSStringHolder script(src.c_str());
        m_extract = JSValueToObject(m_ctx, JSEvaluateScript(m_ctx, script.get(), nullptr, nullptr, 1, nullptr), nullptr);
        JSValueProtect(m_ctx, m_extract);
    }
    ~Fixture() {
        JSValueUnprotect(m_ctx, m_extract);
        JSClassMgr::resetAllRegisteredClasses();
        __TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(m_ctx);
    }
    // The number of bytes extracted.
    double extract() {
        return JSValueToNumber(m_ctx, JSObjectCallAsFunction(m_ctx, m_extract, nullptr, 0, nullptr, nullptr), nullptr);
    }

private:
    JSGlobalContextRef m_ctx;
    JSObjectRef m_extract;
};

void unzipReference() {
    const std::string command = "unzip -p " + archive().path() + " > /dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_UnzipToDevNull(benchmark::State& state) {
    archive();
    for (auto _ : state) unzipReference();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileSize));
}
BENCHMARK(BM_UnzipToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipFileReadEveryEntry(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        if (f.extract() != static_cast<double>(kFiles * kFileSize)) state.SkipWithError("short extraction");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileSize));
}
BENCHMARK(BM_ZipFileReadEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn in one run, so that both see the same machine load; "ratio" is the
// script's extraction time over unzip's.
void BM_ZipFileOverUnzipRatio(benchmark::State& state) {
    Fixture f;
    using Clock = std::chrono::steady_clock;
    Clock::duration reference{}, ours{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        unzipReference();
        const auto t1 = Clock::now();
        f.extract();
        const auto t2 = Clock::now();
        reference += t1 - t0;
        ours += t2 - t1;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["unzip_ms"] = std::chrono::duration<double, std::milli>(reference).count() / runs;
    state.counters["zipfile_ms"] = std::chrono::duration<double, std::milli>(ours).count() / runs;
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(reference.count());
}
BENCHMARK(BM_ZipFileOverUnzipRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace
