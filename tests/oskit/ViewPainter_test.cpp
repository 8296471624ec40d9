// Drawing the view tree over a frame: boxes at the scale with alpha multiplied down the
// tree, hidden views left out, only what lies in front of the base drawn, images scaled
// to their frames, text aligned, wrapped and hidden behind bullets, button titles, field
// placeholders, borders, rounded corners and clipping, a web view's page.
#include "oskit/ViewPainter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TextField.h"
#include "oskit/TextView.h"
#include "oskit/WebView.h"

namespace OMSA_UNITY_ID {

using oskit::Color;
using oskit::Label;
using oskit::Rect;
using oskit::View;

// A frame of one colour that views are painted over.
struct Canvas {
    Canvas(int w, int h, std::array<uint8_t, 4> fill = {0, 0, 0, 255})
        : width(w), height(h), blank{fill[0], fill[1], fill[2]} {
        rgba.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) std::copy(fill.begin(), fill.end(), &rgba[i]);
    }
    void paint(oskit::ViewPainter& painter, const std::vector<const View*>& roots, double scale,
               const View* base = nullptr) {
        painter.paint(roots, base, rgba.data(), width, height, scale);
    }
    std::array<int, 3> at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The box of pixels painted another colour than the frame's: {x0, y0, x1, y1}, all
    // -1 when there is none.
    std::array<int, 4> ink() const {
        std::array<int, 4> box{-1, -1, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (at(x, y) == blank) continue;
                if (box[0] < 0) box = {x, y, x + 1, y + 1};
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
            }
        return box;
    }
    int width;
    int height;
    std::array<int, 3> blank;
    std::vector<uint8_t> rgba;
};

std::shared_ptr<View> box(const Rect& frame, const Color& color) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

using RGB = std::array<int, 3>;
const RGB kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};

TEST(ViewPainter, BoxesLandAtTheScaleWithAlphaMultipliedDownTheTree) {
    struct Case {
        double scale;
        double parentAlpha;
        double colorAlpha;
        int red;  // inside the box over black
    };
    const Case cases[] = {{1, 1, 1, 255}, {2, 1, 1, 255}, {1, 0.5, 1, 128}, {2, 0.5, 0.5, 64}, {3, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " alpha " << c.parentAlpha << "*" << c.colorAlpha);
        View root(Rect{0, 0, 40, 30});
        auto parent = std::make_shared<View>(Rect{2, 3, 30, 20});
        parent->setAlpha(c.parentAlpha);
        parent->addSubview(box({5, 4, 10, 6}, {1, 0, 0, c.colorAlpha}));
        root.addSubview(parent);
        const int s = static_cast<int>(c.scale);
        Canvas canvas(40 * s, 30 * s);
        oskit::ViewPainter painter;
        canvas.paint(painter, {&root}, c.scale);
        EXPECT_EQ(canvas.at(7 * s, 7 * s), (std::array<int, 3>{c.red, 0, 0}));  // the box's top left pixel
        EXPECT_EQ(canvas.at(17 * s - 1, 13 * s - 1), (std::array<int, 3>{c.red, 0, 0}));  // its bottom right
        const std::array<int, 4> ink = c.red > 0 ? std::array<int, 4>{7 * s, 7 * s, 17 * s, 13 * s}
                                                 : std::array<int, 4>{-1, -1, -1, -1};
        EXPECT_EQ(canvas.ink(), ink);
    }
}

TEST(ViewPainter, HiddenViewsAndThoseBehindTheBaseAreNotDrawn) {
    // root: behind (red), then the base (the game's view) holding a hidden box, then a
    // box in front (green).
    View root(Rect{0, 0, 30, 10});
    root.addSubview(box({0, 0, 10, 10}, {1, 0, 0, 1}));
    auto base = std::make_shared<View>(Rect{0, 0, 30, 10});
    auto hidden = box({0, 0, 10, 10}, {0, 0, 1, 1});
    hidden->setHidden(true);
    hidden->addSubview(box({0, 0, 5, 5}, {1, 1, 1, 1}));
    base->addSubview(hidden);
    base->addSubview(box({10, 0, 10, 10}, {0, 0, 1, 1}));
    root.addSubview(base);
    root.addSubview(box({20, 0, 10, 10}, {0, 1, 0, 1}));

    oskit::ViewPainter painter;
    Canvas withBase(30, 10);
    withBase.paint(painter, {&root}, 1, base.get());
    EXPECT_EQ(withBase.at(2, 2), (std::array<int, 3>{0, 0, 0}));    // behind the base, hidden box
    EXPECT_EQ(withBase.at(12, 2), (std::array<int, 3>{0, 0, 255}));  // the base's own subview
    EXPECT_EQ(withBase.at(22, 2), (std::array<int, 3>{0, 255, 0}));  // in front of the base

    Canvas all(30, 10);
    all.paint(painter, {&root}, 1);
    EXPECT_EQ(all.at(2, 2), (std::array<int, 3>{255, 0, 0}));
}

TEST(ViewPainter, ImagesAreScaledToTheirFramesAndAbsentOnesDrawNothing) {
    // Four pixels: red, green / blue, clear.
    auto image = std::make_shared<const oskit::Image>(
        2, 2, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0});
    View root(Rect{0, 0, 60, 20});
    auto imageView = std::make_shared<oskit::ImageView>(image);
    imageView->setFrame({0, 0, 20, 20});
    root.addSubview(imageView);
    auto button = std::make_shared<oskit::Button>(Rect{20, 0, 20, 20});
    button->setBackgroundImage(image, oskit::ControlState::Normal);
    root.addSubview(button);
    root.addSubview(std::make_shared<oskit::ImageView>(nullptr));

    oskit::ViewPainter painter;
    for (int frame = 0; frame < 2; ++frame) {  // the second from the cache
        Canvas canvas(60, 20);
        canvas.paint(painter, {&root}, 1);
        for (int left : {0, 20}) {
            EXPECT_EQ(canvas.at(left + 1, 1), (std::array<int, 3>{255, 0, 0}));
            EXPECT_EQ(canvas.at(left + 18, 1), (std::array<int, 3>{0, 255, 0}));
            EXPECT_EQ(canvas.at(left + 1, 18), (std::array<int, 3>{0, 0, 255}));
            EXPECT_EQ(canvas.at(left + 18, 18), (std::array<int, 3>{0, 0, 0}));  // clear: the frame shows
        }
        EXPECT_EQ(canvas.ink()[2], 40);
    }
}

TEST(ViewPainter, HugeOrMeaninglessFramesDrawOnlyWhatShows) {
    View root(Rect{0, 0, 20, 20});
    auto red = std::make_shared<const oskit::Image>(1, 1, std::vector<uint8_t>{255, 0, 0, 255});
    auto huge = std::make_shared<oskit::ImageView>(red);
    huge->setFrame({-1e7, -1e7, 2e7, 2e7});
    root.addSubview(huge);
    root.addSubview(box({std::nan(""), 0, 10, 10}, {0, 1, 0, 1}));
    root.addSubview(box({0, 1e300, 10, 10}, {0, 1, 0, 1}));
    auto giant = std::make_shared<Label>(Rect{0, 0, 20, 20});
    giant->setText("W");
    giant->setFont({1e5, false});
    root.addSubview(giant);
    Canvas canvas(20, 20);
    oskit::ViewPainter painter;
    canvas.paint(painter, {&root}, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.at(x, y), (std::array<int, 3>{255, 0, 0})) << x << "," << y;
}

TEST(ViewPainter, TextIsAlignedWrappedAndSecureTextShowsBullets) {
    oskit::ViewPainter painter;
    const auto inkOf = [&painter](const std::shared_ptr<View>& view) {
        View root(Rect{0, 0, 200, 80});
        root.addSubview(view);
        Canvas canvas(200, 80, {255, 255, 255, 255});
        canvas.paint(painter, {&root}, 1);
        return canvas.ink();
    };
    const auto label = [](const std::string& text, oskit::TextAlignment alignment, int lines) {
        auto l = std::make_shared<Label>(Rect{0, 0, 200, 80});
        l->setText(text);
        l->setFont({16, false});
        l->setTextAlignment(alignment);
        l->setNumberOfLines(lines);
        return l;
    };
    const std::array<int, 4> left = inkOf(label("Hello", oskit::TextAlignment::Left, 1));
    const std::array<int, 4> center = inkOf(label("Hello", oskit::TextAlignment::Center, 1));
    const std::array<int, 4> right = inkOf(label("Hello", oskit::TextAlignment::Right, 1));
    ASSERT_GE(left[0], 0);
    EXPECT_LT(left[0], 4);
    EXPECT_NEAR((center[0] + center[2]) / 2.0, 100, 2);
    EXPECT_GT(right[2], 196);
    // Vertically centred in the label.
    EXPECT_NEAR((left[1] + left[3]) / 2.0, 40, 4);

    // One line cuts at the label's edge; more lines wrap the words within it.
    const std::string words = "a few words that cannot fit in one line of the label, nor in two of them";
    const std::array<int, 4> one = inkOf(label(words, oskit::TextAlignment::Left, 1));
    const std::array<int, 4> wrapped = inkOf(label(words, oskit::TextAlignment::Left, 0));
    const std::array<int, 4> two = inkOf(label(words, oskit::TextAlignment::Left, 2));
    EXPECT_EQ(one[2], 200);
    EXPECT_LT(one[3] - one[1], 20);
    EXPECT_GT(two[3] - two[1], one[3] - one[1] + 10);
    EXPECT_GT(wrapped[3] - wrapped[1], two[3] - two[1] + 10);
    EXPECT_LE(wrapped[2], 200);

    // A secure text view or field shows a bullet a character, never the characters.
    const auto pixels = [&painter](const std::shared_ptr<View>& view) {
        View root(Rect{0, 0, 200, 80});
        root.addSubview(view);
        Canvas canvas(200, 80, {255, 255, 255, 255});
        canvas.paint(painter, {&root}, 1);
        return canvas.rgba;
    };
    for (bool field : {false, true}) {
        SCOPED_TRACE(field ? "field" : "text view");
        const auto textView = [field](const std::string& text, bool secure) {
            auto t = field ? std::make_shared<oskit::TextField>(Rect{0, 0, 200, 80})
                           : std::make_shared<oskit::TextView>(Rect{0, 0, 200, 80});
            t->setFont("Helvetica", 16);
            t->setText(text);
            t->setSecureTextEntry(secure);
            return t;
        };
        EXPECT_EQ(pixels(textView("pw\xF0\x9F\x94\x91", true)), pixels(textView("\u2022\u2022\u2022", false)));
        EXPECT_NE(pixels(textView("pw\xF0\x9F\x94\x91", true)), pixels(textView("pw\xF0\x9F\x94\x91", false)));
    }
}

TEST(ViewPainter, ButtonTitlesAreCentredAndAnEmptyFieldShowsItsPlaceholderGrey) {
    oskit::ViewPainter painter;
    View root(Rect{0, 0, 120, 40});
    auto button = std::make_shared<oskit::Button>(Rect{20, 0, 100, 40});
    button->setTitle("Play", oskit::ControlState::Normal);
    button->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    root.addSubview(button);
    Canvas canvas(120, 40);
    canvas.paint(painter, {&root}, 1);
    const std::array<int, 4> ink = canvas.ink();
    ASSERT_GE(ink[0], 0);
    EXPECT_NEAR((ink[0] + ink[2]) / 2.0, 70, 2);
    EXPECT_NEAR((ink[1] + ink[3]) / 2.0, 20, 4);

    // The darkest pixel of a field over white: grey for the placeholder, near black for
    // a text in the field's colour.
    const auto darkest = [&painter](const std::string& text) {
        View root(Rect{0, 0, 160, 30});
        auto field = std::make_shared<oskit::TextField>(Rect{0, 0, 160, 30});
        field->setFont("Helvetica", 16);
        field->setPlaceholder("User name");
        field->setText(text);
        root.addSubview(field);
        Canvas canvas(160, 30, {255, 255, 255, 255});
        canvas.paint(painter, {&root}, 1);
        int least = 255;
        for (size_t i = 0; i < canvas.rgba.size(); ++i) least = std::min<int>(least, canvas.rgba[i]);
        return least;
    };
    EXPECT_GE(darkest(""), 190);
    EXPECT_LT(darkest(""), 230);
    EXPECT_LT(darkest("Ann"), 60);
}

TEST(ViewPainter, BordersAndCornersAndClippingToBounds) {
    struct Probe {
        int x, y;
        RGB want;
    };
    struct Case {
        const char* name;
        std::function<void(View& root)> build;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"square border",
         [](View& root) {
             auto v = box({0, 0, 20, 20}, {1, 0, 0, 1});
             v->setBorderWidth(2);
             v->setBorderColor({1, 1, 1, 1});
             root.addSubview(v);
         },
         {{0, 0, kWhite}, {1, 10, kWhite}, {2, 2, kRed}, {10, 10, kRed}, {19, 19, kWhite}, {20, 20, kBlack}}},
        {"rounded border",
         [](View& root) {
             auto v = box({0, 0, 20, 20}, {1, 0, 0, 1});
             v->setCornerRadius(8);
             v->setBorderWidth(2);
             v->setBorderColor({1, 1, 1, 1});
             root.addSubview(v);
         },
         {{0, 0, kBlack}, {10, 0, kWhite}, {0, 10, kWhite}, {10, 10, kRed}, {19, 19, kBlack}}},
        {"clipped to the parent",
         [](View& root) {
             auto parent = std::make_shared<View>(Rect{5, 5, 10, 10});
             parent->setClipsToBounds(true);
             parent->addSubview(box({-5, -5, 30, 30}, {0, 1, 0, 1}));
             root.addSubview(parent);
         },
         {{4, 4, kBlack}, {5, 5, kGreen}, {14, 14, kGreen}, {15, 15, kBlack}, {30, 30, kBlack}}},
        {"not clipped",
         [](View& root) {
             auto parent = std::make_shared<View>(Rect{5, 5, 10, 10});
             parent->addSubview(box({-5, -5, 30, 30}, {0, 1, 0, 1}));
             root.addSubview(parent);
         },
         {{0, 0, kGreen}, {29, 29, kGreen}, {30, 30, kBlack}}},
        {"clipped to rounded corners",
         [](View& root) {
             auto parent = std::make_shared<View>(Rect{0, 0, 20, 20});
             parent->setClipsToBounds(true);
             parent->setCornerRadius(8);
             parent->addSubview(box({0, 0, 20, 20}, {0, 1, 0, 1}));
             root.addSubview(parent);
         },
         {{0, 0, kBlack}, {19, 0, kBlack}, {0, 19, kBlack}, {19, 19, kBlack}, {10, 0, kGreen}, {10, 10, kGreen}}},
    };
    oskit::ViewPainter painter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View root(Rect{0, 0, 40, 40});
        c.build(root);
        Canvas canvas(40, 40);
        canvas.paint(painter, {&root}, 1);
        for (const Probe& p : c.probes) EXPECT_EQ(canvas.at(p.x, p.y), p.want) << p.x << "," << p.y;
    }
}

TEST(ViewPainter, AWebViewIsAWhitePage) {
    View root(Rect{0, 0, 20, 20});
    root.addSubview(std::make_shared<oskit::WebView>(Rect{5, 5, 10, 10}));
    Canvas canvas(40, 40);
    oskit::ViewPainter painter;
    canvas.paint(painter, {&root}, 2);
    EXPECT_EQ(canvas.at(10, 10), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(canvas.ink(), (std::array<int, 4>{10, 10, 30, 30}));
}

}  // namespace OMSA_UNITY_ID
