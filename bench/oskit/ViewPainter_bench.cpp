// The screen with views over the game against reading the game's frame back alone, in
// the same run (goal: the screen at most 2 times the read-back):
//   ScreenWithViews: GlView::screenRGBA of a 750 x 1334 drawable (375 x 667 points at
//   scale 2) under 40 labels, 10 image views and 5 buttons with pictures: the read-back
//   and the views drawn over it, as every snapshot and windowed frame does. Glyphs, laid
//   out texts and scaled images come from the painter's caches after the first frame.
//   ReadBackAlone: GlView::snapshotRGBA of the same drawable, the reference.
#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/GlView.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr double kScale = 2;

// A picture of w by h pixels in two colours, its corners clear.
std::shared_ptr<const oskit::Image> picture(int w, int h, uint8_t red) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const bool corner = (x < 4 || x >= w - 4) && (y < 4 || y >= h - 4);
            p[0] = red, p[1] = static_cast<uint8_t>(x * 255 / w), p[2] = static_cast<uint8_t>(y * 255 / h);
            p[3] = corner ? 0 : 255;
        }
    return std::make_shared<const oskit::Image>(w, h, std::move(rgba));
}

std::unique_ptr<oskit::GlView> makeView(benchmark::State& state) {
    std::string error;
    auto view = oskit::GlView::create({.width = kWidth, .height = kHeight}, &error);
    if (!view) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    view->setFrame({0, 0, kWidth / kScale, kHeight / kScale});
    view->setDrawHandler([] {
        glClearColor(0.1f, 0.3f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    view->display();
    return view;
}

// A screen of a game's menus: a column of labels of a line or two, rows of icons and a
// bar of buttons.
void addViews(oskit::View& root) {
    for (int i = 0; i < 40; ++i) {
        auto label = std::make_shared<oskit::Label>(oskit::Rect{10.0 + (i % 2) * 180, 20.0 + (i / 2) * 24, 170, 22});
        label->setText("Item " + std::to_string(i) + (i % 3 == 0 ? ": a longer line of text that wraps" : " ready"));
        label->setFont({i % 4 == 0 ? 14.0 : 12.0, i % 5 == 0});
        label->setTextColor({1, 1, 1, 1});
        label->setNumberOfLines(i % 3 == 0 ? 2 : 1);
        label->setTextAlignment(i % 2 == 0 ? oskit::TextAlignment::Left : oskit::TextAlignment::Center);
        if (i % 4 == 1) label->setBackgroundColor({0, 0, 0, 0.4});
        root.addSubview(label);
    }
    for (int i = 0; i < 10; ++i) {
        auto image = std::make_shared<oskit::ImageView>(picture(96, 96, static_cast<uint8_t>(i * 25)));
        image->setFrame({10.0 + (i % 5) * 72, 520.0 + (i / 5) * 56, 48, 48});
        root.addSubview(image);
    }
    for (int i = 0; i < 5; ++i) {
        auto button = std::make_shared<oskit::Button>(oskit::Rect{10.0 + i * 72, 630, 64, 30});
        button->setBackgroundImage(picture(128, 60, 200), oskit::ControlState::Normal);
        button->setImage(picture(40, 40, 40), oskit::ControlState::Normal);
        root.addSubview(button);
    }
}

void ReadBackAlone(benchmark::State& state) {
    std::unique_ptr<oskit::GlView> view = makeView(state);
    if (!view) return;
    for (auto _ : state) {
        std::vector<uint8_t> pixels = view->snapshotRGBA();
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(ReadBackAlone)->Unit(benchmark::kMillisecond);

void ScreenWithViews(benchmark::State& state) {
    std::unique_ptr<oskit::GlView> view = makeView(state);
    if (!view) return;
    addViews(*view);
    for (auto _ : state) {
        std::vector<uint8_t> pixels = view->screenRGBA();
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(ScreenWithViews)->Unit(benchmark::kMillisecond);

}  // namespace
