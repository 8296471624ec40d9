// Loading 1000 cached 64 KB files through the file resources (URL normalisation, file
// id, cache header check, checksum test against the file table, delivery to a ready
// callback) against reading the same cache files with plain open()/read()/close(), each
// into a fresh block the caller owns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/fileSystem/JCServerFileCache.h"


namespace {

constexpr int kFiles = 1000;
constexpr int kFileSize = 64 * 1024;
constexpr const char* kAppUrl = "http://bench.local/app/";

struct CachedFiles {
    std::string root;
    omsa::JCServerFileCache cache;
    std::unique_ptr<omsa::JCFileResManager> manager;
    std::vector<omsa::JCFileRes*> resources;
    std::vector<std::string> paths;  // the cache files behind the resources

    CachedFiles() {
        char pattern[] = "/tmp/omsa-bench-XXXXXX";
        root = mkdtemp(pattern);
        cache.setCachePath((root + "/appCache").c_str());
        cache.switchToApp(kAppUrl);
        std::mt19937 rng(1);
        std::vector<char> data(kFileSize);
        std::string table;
        std::vector<std::string> urls;
        for (int i = 0; i < kFiles; ++i) {
            for (auto& b : data) b = static_cast<char>(rng());
            char name[32];
            std::snprintf(name, sizeof name, "res/file%04d.bin", i);
            const uint32_t id = cache.getFileID(name);
            const uint32_t sum = omsa::JCCachedFileSys::getChkSum(data.data(), kFileSize);
            paths.push_back(cache.getCachedFileSys().updateAFile(id, data.data(), kFileSize, sum, false, 0, false));
            char line[32];
            std::snprintf(line, sizeof line, "%x %x\n", id, sum);
            table += line;
            urls.push_back(std::string(kAppUrl) + name);
        }
        cache.setFileTables(table.c_str());
        manager = std::make_unique<omsa::JCFileResManager>(nullptr);
        // Not owned: the cache lives as long as the benchmark.
        manager->setFileCache(std::shared_ptr<omsa::JCServerFileCache>(std::shared_ptr<void>(), &cache));
        for (const auto& url : urls) resources.push_back(manager->getRes(url));
    }
    ~CachedFiles() {
        manager.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

CachedFiles& files() {
    static CachedFiles f;
    return f;
}

long loadAll(CachedFiles& f, int& delivered) {
    long sum = 0;
    auto onReady = [&](omsa::JCResStateDispatcher* d) {
        auto* res = static_cast<omsa::JCFileRes*>(d);
        sum += res->m_spData[res->m_nLen - 1];
        ++delivered;
    };
    for (auto* res : f.resources) res->setOnReadyCB(onReady);  // freed: loads again from the cache
    return sum;
}

// Each file's bytes land in a block of their own that the caller owns, as a load's do.
long readAll(CachedFiles& f) {
    constexpr size_t kCacheFileSize = kFileSize + omsa::fileShell::kSize;
    long sum = 0;
    for (const auto& path : f.paths) {
        const int fd = open(path.c_str(), O_RDONLY);
        std::unique_ptr<char[]> bytes(new char[kCacheFileSize]);
        const ssize_t n = read(fd, bytes.get(), kCacheFileSize);
        close(fd);
        if (n > 0) sum += bytes[static_cast<size_t>(n) - 1];
    }
    return sum;
}

void BM_FileResCachedLoad(benchmark::State& state) {
    auto& f = files();
    long sum = 0;
    int delivered = 0;
    for (auto _ : state) sum += loadAll(f, delivered);
    benchmark::DoNotOptimize(sum);
    if (delivered != static_cast<int>(state.iterations()) * kFiles) state.SkipWithError("a load missed the cache");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_FileResCachedLoad)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    auto& f = files();
    long sum = 0;
    for (auto _ : state) sum += readAll(f);
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Both in alternating rounds of one run, so that both see the same machine load; "ratio"
// is the median of the rounds' file-resource time over their plain-read time.
void BM_FileResOverPlainReadRatio(benchmark::State& state) {
    auto& f = files();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios, loads, reads;
    long sum = 0;
    int delivered = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sum += readAll(f);
        const auto t1 = Clock::now();
        sum += loadAll(f, delivered);
        const auto t2 = Clock::now();
        reads.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        loads.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratios.push_back(loads.back() / reads.back());
    }
    benchmark::DoNotOptimize(sum);
    if (delivered != static_cast<int>(state.iterations()) * kFiles) state.SkipWithError("a load missed the cache");
    state.counters["read_ms"] = omsa_bench::median(reads);
    state.counters["fileres_ms"] = omsa_bench::median(loads);
    state.counters["ratio"] = omsa_bench::median(ratios);
}
BENCHMARK(BM_FileResOverPlainReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
