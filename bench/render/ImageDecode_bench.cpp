// Decoding through the engine against the libraries' own simplest full decode of the
// same bytes, in the same run (goal: the engine at most 1.2 times the reference):
//   PngLoadImageMemSync / PngReference: a 1024 x 1024 RGBA PNG; the reference is
//   libpng's simplified reader asked for RGBA.
//   JpegLoadImageMemSync / JpegReference: a 1024 x 1024 JPEG of quality 80; the
//   reference is libjpeg-turbo read line by line into its default RGB.
// Both sides allocate their output each time. Beside them, GifLoad512Animation: the
// engine's GIF decoder on a 512 x 512 animation of 8 frames (every frame is decoded).
#include <png.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/GifLoader.h"
#include "render/codecs/ImageDecode.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "support/GifWriter.h"

namespace {

// The side of the PNG and JPEG pictures only; the GIF frames are 512 a side.
constexpr int kSide = 1024;

// A picture with smooth areas, edges and some noise, like a game's artwork.
std::vector<char> artwork() {
    std::vector<char> px(static_cast<size_t>(kSide) * kSide * 4);
    // A fixed seed gives the same pixels on every run, so timings of different runs compare the
    // same work.
    uint32_t seed = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The product wraps modulo 2^32, which unsigned arithmetic defines. The noise takes
            // the top three bits, 0 to 7, because the low bits of such a generator repeat after
            // short periods.
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 29);
            char* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
            // A checkerboard of 128-pixel squares, eight a side: (0, 0) is inside, (128, 0) is
            // not.
            const bool inside = ((x / 128) + (y / 128)) % 2 == 0;
            // A slow ramp that wraps at the right end: x = 1023 with noise 7 gives 262, stored as
            // 6.
            p[0] = static_cast<char>((x / 4 + noise) & 255);
            p[1] = static_cast<char>((inside ? y / 4 : 255 - y / 4) + noise);
            p[2] = static_cast<char>(((x + y) / 8) ^ (inside ? 0x40 : 0));
            // Opaque inside; outside, a ramp from 160 to 223 that restarts every 64 pixels, so the
            // PNG carries real alpha.
            p[3] = static_cast<char>(inside ? 255 : 160 + (x & 63));
        }
    }
    return px;
}

const std::vector<char>& pngFile() {
    // Encoded on the first call and kept for the process. Callers take the reference before their
    // timed loop, so encoding is never timed, and both PNG benchmarks read identical bytes.
    static const std::vector<char> file = [] {
        const std::vector<char> px = artwork();
        return omsa::convertBitmapToPng(px.data(), kSide, kSide, 8);
    }();
    return file;
}

const std::vector<char>& jpegFile() {
    static const std::vector<char> file = [] {
        const std::vector<char> px = artwork();
        return omsa::convertBitmapToJpeg(px.data(), kSide, kSide, 32);
    }();
    return file;
}

const std::vector<uint8_t>& gifAnimation() {
    static const std::vector<uint8_t> file = [] {
        omsa_test::GifPalette palette;
        // The green value wraps: entry 100 has 300 - 256 = 44.
        for (int i = 0; i < 256; ++i) palette.push_back({uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
        std::vector<omsa_test::GifFrame> frames;
        for (int f = 0; f < 8; ++f) {
            omsa_test::GifFrame frame;
            frame.width = frame.height = 512;
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) frame.indices.push_back(static_cast<uint8_t>((x + f * 16) / 8 ^ y / 16));
            frames.push_back(std::move(frame));
        }
        return omsa_test::gifFile(512, 512, palette, frames);
    }();
    return file;
}

void decodeWithEngine(benchmark::State& state, const std::vector<char>& file) {
    omsa::g_nDebugLevel = 1;
    for (auto _ : state) {
        omsa::BitmapData out;
        if (!omsa::loadImageMemSync(file.data(), static_cast<int>(file.size()), out)) {
            state.SkipWithError("the decode failed");
            return;
        }
        benchmark::DoNotOptimize(out.m_pImageData);
        // Released inside the timed loop, as the references free their pixels at the end of each
        // pass, so both sides pay for it.
        out.releaseData();
    }
    // Counts compressed bytes, so the rate compares an engine run with its reference, not PNG with
    // JPEG.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void PngLoadImageMemSync(benchmark::State& state) { decodeWithEngine(state, pngFile()); }
void JpegLoadImageMemSync(benchmark::State& state) { decodeWithEngine(state, jpegFile()); }

void PngReference(benchmark::State& state) {
    const std::vector<char>& file = pngFile();
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
            state.SkipWithError("libpng could not read the file");
            return;
        }
        // Must be set between the two calls: the size macro below and the final read both depend
        // on it. Here it makes 1024 * 1024 * 4 = 4,194,304 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
        // Stride 0 means tightly packed rows. No background is needed since alpha is kept. libpng
        // frees its own state here, on failure too.
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) {
            state.SkipWithError("libpng could not decode the file");
            return;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void JpegReference(benchmark::State& state) {
    const std::vector<char>& file = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err;
        // Set before the create call, which may already report through it. The standard handler
        // exits the process on a fatal error, so no result is checked below.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The output sizes are valid only after the start call: 1024 * 3 = 3072 bytes a row.
        const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * cinfo.output_height]);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.get() + stride * cinfo.output_scanline;
            // Advances output_scanline, which both ends the loop and places the next row.
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void GifLoad512Animation(benchmark::State& state) {
    const std::vector<uint8_t>& file = gifAnimation();
    for (auto _ : state) {
        omsa::BitmapData out;
        // The result is the frame count, so a partly decoded animation fails too.
        if (omsa::LoadGif(&out, file.data(), static_cast<int>(file.size())) != 8) {
            state.SkipWithError("the decode failed");
            return;
        }
        benchmark::DoNotOptimize(out.m_pImageData);
        out.releaseData();
    }
    // Frames a second.
    state.SetItemsProcessed(state.iterations() * 8);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

// The fastest of the repetitions: on a shared machine the least disturbed run.
double fastestRun(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

// Compare the "min" rows of a pair: with a reference of 10 ms, the goal allows the engine 12 ms.
BENCHMARK(PngLoadImageMemSync)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", fastestRun);
BENCHMARK(PngReference)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", fastestRun);
BENCHMARK(JpegLoadImageMemSync)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", fastestRun);
BENCHMARK(JpegReference)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", fastestRun);
BENCHMARK(GifLoad512Animation)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", fastestRun);
