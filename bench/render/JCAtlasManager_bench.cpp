// 1000 images of 32 x 32 onto 1024 x 1024 atlas pages, on Mesa's GL:
//   AtlasPushData: JCAtlasManager::pushData for each, the cell search and the bordered
//   upload (the image and the copies of its four edges), then what the renderer does
//   before it draws from a page: taking its GL name, which sends the frames that wait.
//   PlainTexSubImage: the reference, one glTexSubImage2D of each image at the place the
//   atlas gave it, into textures of the same size.
// Both keep their GL storage between iterations and end each one with glFinish. The
// pixels are opaque and already premultiplied, so neither side converts them.
// BM_AtlasOverTexSubImageRatio times the two in alternating rounds of one process: run
// apart, one side now and then met a slower state of the machine for all its repetitions.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Alternation.h"
#include "bench/support/Median.h"
#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/codecs/BitmapData.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/images/JCInAtlasRes.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCTexture.h"

namespace {

constexpr int kImages = 1000;
constexpr int kSide = 32;
constexpr int kPage = 1024;
constexpr int kPages = 3;  // 441 images of 34 x 34 (three cells a side) fit a page

struct Images {
    Images() : pixels(static_cast<size_t>(kImages) * kSide * kSide * 4), bitmaps(kImages) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(i * 31);
        for (int i = 0; i < kImages; ++i) {
            omsa::BitmapData& b = bitmaps[i];
            b.m_nWidth = b.m_nHeight = kSide;
            b.m_pImageData = reinterpret_cast<char*>(&pixels[static_cast<size_t>(i) * kSide * kSide * 4]);
            b.m_bPremultiplyAlpha = true;
        }
    }
    std::vector<uint8_t> pixels;
    std::vector<omsa::BitmapData> bitmaps;
};

std::unique_ptr<oskit::GlView> makeView(benchmark::State& state) {
    omsa::g_nDebugLevel = 1;  // errors only
    std::string error;
    auto view = oskit::GlView::create({.width = 16, .height = 16}, &error);
    if (!view) {
        state.SkipWithError(error.c_str());
        return view;
    }
    omsa::JCRenderer::init();  // the context's capabilities, as the engine reads them at start
    return view;
}

// Empties every page's grid and entry list; the pages keep their GL storage.
void emptyPages(omsa::JCAtlasManager& atlases) {
    for (int p = 0; p < atlases.getPageCount(); ++p) {
        atlases.getPage(p)->clear();
        atlases.getPage(p)->reset();
    }
}

// The atlas side: the manager, its entries and pages, kept between rounds.
struct AtlasSide {
    explicit AtlasSide(Images& images) : images(images), entries(kImages), atlases(kPage, kPage, 16, kPages) {
        // A first pass gives the pages their storage.
        for (int i = 0; i < kImages; ++i) atlases.pushData(&entries[i], &images.bitmaps[i]);
        glFinish();
    }
    ~AtlasSide() { emptyPages(atlases); }
    // Untimed: the pages are emptied for the next round.
    void prepare() { emptyPages(atlases); }
    void run() {
        for (int i = 0; i < kImages; ++i) atlases.pushData(&entries[i], &images.bitmaps[i]);
        for (int p = 0; p < atlases.getPageCount(); ++p) atlases.getPage(p)->getTexture()->getGpuTexture();
        glFinish();
    }
    bool pagesAdded() const { return atlases.getPageCount() != kPages; }

    Images& images;
    std::vector<omsa::JCInAtlasRes> entries;
    omsa::JCAtlasManager atlases;
};

// The reference: the same images at the places the atlas gives them, one glTexSubImage2D
// each, into textures of the page size.
struct PlainSide {
    explicit PlainSide(Images& images) : images(images) {
        std::vector<omsa::JCInAtlasRes> placed(kImages);
        omsa::JCAtlasManager atlases(kPage, kPage, 16, kPages);
        for (int i = 0; i < kImages; ++i) {
            atlases.pushData(&placed[i], &images.bitmaps[i]);
            int page = 0;
            while (atlases.getPage(page) != placed[i].m_pAtlas) ++page;
            places.push_back({page, static_cast<int>(placed[i].m_kRect.x), static_cast<int>(placed[i].m_kRect.y)});
        }
        emptyPages(atlases);
        glGenTextures(kPages, textures);
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPage, kPage, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        glFinish();
    }
    ~PlainSide() {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(kPages, textures);
    }
    void run() {
        for (int i = 0; i < kImages; ++i) {
            const Place& at = places[i];
            glBindTexture(GL_TEXTURE_2D, textures[at.page]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE,
                            images.bitmaps[i].m_pImageData);
        }
        glFinish();
    }

    struct Place {
        int page, x, y;
    };
    Images& images;
    std::vector<Place> places;
    GLuint textures[kPages];
};

void AtlasPushData(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    Images images;
    AtlasSide atlas(images);
    for (auto _ : state) {
        state.PauseTiming();
        atlas.prepare();
        state.ResumeTiming();
        atlas.run();
    }
    if (atlas.pagesAdded()) state.SkipWithError("pages were added");
    state.SetItemsProcessed(state.iterations() * kImages);
}

void PlainTexSubImage(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    Images images;
    PlainSide plain(images);
    for (auto _ : state) plain.run();
    state.SetItemsProcessed(state.iterations() * kImages);
}

// Both sides in one GL view, in alternating rounds (which goes first alternates too), so
// that both meet the same state of the machine; "ratio" is the median of the rounds'
// atlas time over their plain time.
void BM_AtlasOverTexSubImageRatio(benchmark::State& state) {
    auto view = makeView(state);
    if (!view) return;
    Images images;
    AtlasSide atlas(images);
    PlainSide plain(images);
    omsa_bench::Alternation turns;
    std::vector<double> atlasUs, plainUs, ratios;
    for (auto _ : state) {
        state.PauseTiming();
        atlas.prepare();
        state.ResumeTiming();
        const auto [a, p] = turns.round([&] { atlas.run(); }, [&] { plain.run(); });
        atlasUs.push_back(a);
        plainUs.push_back(p);
        ratios.push_back(a / p);
    }
    if (atlas.pagesAdded()) state.SkipWithError("pages were added");
    state.counters["atlas_us"] = omsa_bench::median(atlasUs);
    state.counters["plain_us"] = omsa_bench::median(plainUs);
    state.counters["ratio"] = omsa_bench::median(ratios);
}

}  // namespace

// The fastest of the repetitions: on a shared machine the least disturbed run.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(AtlasPushData)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", fastest);
BENCHMARK(PlainTexSubImage)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", fastest);
BENCHMARK(BM_AtlasOverTexSubImageRatio)->Unit(benchmark::kMillisecond)->Iterations(101);
