// 100 PNG images of 256 x 256 on Mesa's GL, each in a texture of its own, restored in
// one round and decoded and uploaded by the reference in the same round:
//   restore: the images' textures were evicted (JCResManager::freeAll) and their pixels
//   released; each enable() reads the file from the file cache, decodes it on this thread
//   and uploads it.
//   reference: the same PNG bytes decoded from memory and uploaded into textures of the
//   same size through the same texture code.
// Both end with glFinish. The two take turns going first, so that neither always finds
// the caches the other warmed; "ratio" is the median of the rounds' ratios. The goal:
// restoring costs at most 1.2 times the reference.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/JCFileResManager.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/Log.h"
#include "bench/support/Alternation.h"
#include "bench/support/Median.h"
#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageDecode.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCTexture.h"
#include "render/codecs/PngCodec.h"

namespace {

constexpr int kImages = 100;
constexpr int kSide = 256;
constexpr const char* kAppUrl = "http://game.test/";

// PNG files of noisy gradients, so that they compress like pictures rather than flat
// colour.
std::vector<std::string> makePngs() {
    std::vector<std::string> files;
    uint32_t seed = 12345;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (int i = 0; i < kImages; ++i) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
                p[0] = static_cast<uint8_t>(x + i);
                p[1] = static_cast<uint8_t>(y * 2);
                p[2] = static_cast<uint8_t>((seed >> 24) & 0x1F);
                p[3] = 255;
            }
        }
        const std::vector<char> png = omsa::convertBitmapToPng(reinterpret_cast<const char*>(pixels.data()), kSide, kSide, 8);
        files.emplace_back(png.begin(), png.end());
    }
    return files;
}

std::unique_ptr<oskit::GlView> makeView(benchmark::State& state) {
    omsa::g_nDebugLevel = 1;  // errors only
    std::string error;
    auto view = oskit::GlView::create({.width = 16, .height = 16}, &error);
    if (!view) state.SkipWithError(error.c_str());
    return view;
}

std::string url(int i) { return std::string(kAppUrl) + "img" + std::to_string(i) + ".png"; }

// The images in the file cache and restored from it, as the renderer restores them.
class CachedImages {
public:
    explicit CachedImages(const std::vector<std::string>& pngs) : m_cache(std::make_shared<omsa::JCServerFileCache>()) {
        m_root = (std::filesystem::temp_directory_path() / "omsa-bench-XXXXXX").string();
        if (mkdtemp(m_root.data()) == nullptr) {
            m_root.clear();
            return;
        }
        m_cache->setCachePath(m_root.c_str());
        m_cache->switchToApp(kAppUrl);
        m_files.setFileCache(m_cache);
        for (int i = 0; i < kImages; ++i) {
            const uint32_t id = m_cache->getFileID(url(i).c_str());
            m_cache->getCachedFileSys().updateAFile(id, pngs[i].data(), static_cast<int>(pngs[i].size()), 0, false, 0,
                                                   true);
            auto* image = new omsa::JCImage;
            image->setManager(nullptr, &m_resources, &m_files, &m_images);
            image->setUrl(url(i));
            omsa::BitmapData bitmap;
            omsa::loadImageMemSync(pngs[i].data(), static_cast<int>(pngs[i].size()), bitmap);
            image->setBitmapData(bitmap);
            m_images.setImage(i, image);
            m_all.push_back(image);
        }
        // The first draw uploads the decoded pixels and releases them.
        for (omsa::JCImage* image : m_all) image->enable();
    }
    ~CachedImages() {
        m_images.resetRenderThread();
        m_files.setFileCache(nullptr);
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    CachedImages(const CachedImages&) = delete;
    CachedImages& operator=(const CachedImages&) = delete;

    bool ready() const { return !m_root.empty(); }
    void evict() { m_resources.freeAll(); }
    // False when an image was not restored.
    bool restore() {
        bool all = true;
        for (omsa::JCImage* image : m_all) all = image->enable() == 2 && all;
        glFinish();
        return all;
    }

private:
    std::string m_root;
    std::shared_ptr<omsa::JCServerFileCache> m_cache;
    omsa::JCFileResManager m_files{nullptr};
    omsa::JCResManager m_resources{0};
    omsa::JCImageManager m_images;
    std::vector<omsa::JCImage*> m_all;
};

// The reference: the PNG bytes in memory, decoded and uploaded into textures of their own.
class DecodedImages {
public:
    explicit DecodedImages(const std::vector<std::string>& pngs) : m_pngs(pngs) {
        for (int i = 0; i < kImages; ++i) {
            m_textures.push_back(std::make_unique<omsa::JCTexture>(&m_resources, omsa::TEXTURE_TYPE_IMAGE, kSide, kSide,
                                                                   GL_RGBA, nullptr));
        }
    }
    void evict() {
        for (auto& t : m_textures) t->freeGLResource();
    }
    void upload() {
        for (int i = 0; i < kImages; ++i) {
            omsa::BitmapData bitmap;
            omsa::loadImageMemSync(m_pngs[i].data(), static_cast<int>(m_pngs[i].size()), bitmap);
            m_textures[i]->mergeBitmapDataToTexture(&bitmap, omsa::BOARDER_TYPE_NO, 0, 0);
            bitmap.releaseData();
        }
        glFinish();
    }

private:
    const std::vector<std::string>& m_pngs;
    omsa::JCResManager m_resources{0};
    std::vector<std::unique_ptr<omsa::JCTexture>> m_textures;
};

void BM_RestoreOverDecodeUploadRatio(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    const std::vector<std::string> pngs = makePngs();
    CachedImages cached(pngs);
    if (!cached.ready()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    DecodedImages reference(pngs);
    reference.upload();
    omsa_bench::Alternation turns;
    std::vector<double> restores, references, ratios;
    for (auto _ : state) {
        state.PauseTiming();
        cached.evict();
        reference.evict();
        state.ResumeTiming();
        bool restored = true;
        const auto [restoreUs, referenceUs] =
            turns.round([&] { restored = cached.restore(); }, [&] { reference.upload(); });
        if (!restored) {
            state.SkipWithError("an image was not restored");
            break;
        }
        restores.push_back(restoreUs / 1000);
        references.push_back(referenceUs / 1000);
        ratios.push_back(restoreUs / referenceUs);
    }
    state.counters["restore_ms"] = omsa_bench::median(restores);
    state.counters["reference_ms"] = omsa_bench::median(references);
    state.counters["ratio"] = omsa_bench::median(ratios);
}

}  // namespace

BENCHMARK(BM_RestoreOverDecodeUploadRatio)->Unit(benchmark::kMillisecond)->Iterations(21);
