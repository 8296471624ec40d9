// 100 PNG images of 256 x 256 on Mesa's GL, each in a texture of its own:
//   RestoreFromFileCache: the images' textures were evicted (JCResManager::freeAll) and
//   their pixels released; each enable() reads the file from the file cache, decodes it
//   on this thread and uploads it.
//   DecodeAndUploadFromMemory: the reference, the same PNG bytes decoded from memory and
//   uploaded into textures of the same size through the same texture code.
// Both end each iteration with glFinish. The goal: restoring costs at most 1.2 times the
// reference.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/JCFileResManager.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/Log.h"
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

void RestoreFromFileCache(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    const std::vector<std::string> pngs = makePngs();
    std::string root = (std::filesystem::temp_directory_path() / "omsa-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    {
        auto cache = std::make_shared<omsa::JCServerFileCache>();
        cache->setCachePath(root.c_str());
        cache->switchToApp(kAppUrl);
        omsa::JCFileResManager files(nullptr);
        files.setFileCache(cache);
        omsa::JCResManager resources(0);
        omsa::JCImageManager images;
        std::vector<omsa::JCImage*> all;
        for (int i = 0; i < kImages; ++i) {
            const uint32_t id = cache->getFileID(url(i).c_str());
            cache->getCachedFileSys().updateAFile(id, pngs[i].data(), static_cast<int>(pngs[i].size()), 0, false, 0,
                                                 true);
            auto* image = new omsa::JCImage;
            image->setManager(nullptr, &resources, &files, &images);
            image->setUrl(url(i));
            omsa::BitmapData bitmap;
            omsa::loadImageMemSync(pngs[i].data(), static_cast<int>(pngs[i].size()), bitmap);
            image->setBitmapData(bitmap);
            images.setImage(i, image);
            all.push_back(image);
        }
        // The first draw uploads the decoded pixels and releases them.
        for (omsa::JCImage* image : all) image->enable();
        glFinish();
        for (auto _ : state) {
            state.PauseTiming();
            resources.freeAll();
            state.ResumeTiming();
            for (omsa::JCImage* image : all) {
                if (image->enable() != 2) state.SkipWithError("an image was not restored");
            }
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * kImages);
        images.resetRenderThread();
        files.setFileCache(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void DecodeAndUploadFromMemory(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    const std::vector<std::string> pngs = makePngs();
    omsa::JCResManager resources(0);
    std::vector<std::unique_ptr<omsa::JCTexture>> textures;
    for (int i = 0; i < kImages; ++i) {
        textures.push_back(
            std::make_unique<omsa::JCTexture>(&resources, omsa::TEXTURE_TYPE_IMAGE, kSide, kSide, GL_RGBA, nullptr));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& t : textures) t->freeGLResource();
        state.ResumeTiming();
        for (int i = 0; i < kImages; ++i) {
            omsa::BitmapData bitmap;
            omsa::loadImageMemSync(pngs[i].data(), static_cast<int>(pngs[i].size()), bitmap);
            textures[i]->mergeBitmapDataToTexture(&bitmap, omsa::BOARDER_TYPE_NO, 0, 0);
            bitmap.releaseData();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    textures.clear();
}

// The fastest of the repetitions: on a shared machine the least disturbed run.
double fastestRestore(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(RestoreFromFileCache)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastestRestore);
BENCHMARK(DecodeAndUploadFromMemory)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastestRestore);
