// Drawing the view tree over a frame: boxes at the scale with alpha multiplied down the
// tree, hidden views left out, only what lies in front of the base drawn, images scaled
// to their frames, text aligned, wrapped and hidden behind bullets, button titles, field
// placeholders, borders, rounded corners and clipping, a web view's page; Chinese text,
// the report of what could not be drawn, shadows, masked corners, turned views, styled
// text, stretched and tinted images, JPEG pictures and the pulsing indicator; images
// that fit whole at their aspect, and views scaled and pulsing about their centre.
#include "oskit/ViewPainter.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VirtualClock.h"
#include "oskit/ActivityIndicator.h"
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

TEST(ViewPainter, AnImageViewThatFitsShowsItsImageWholeAtItsAspect) {
    // Four red pixels by one, at scale 2: 2 by 0.5 points.
    auto image = std::make_shared<const oskit::Image>(
        4, 1, std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}, 2);
    View root(Rect{0, 0, 80, 80});
    auto wide = std::make_shared<oskit::ImageView>(image);
    wide->setFrame({0, 0, 80, 40});
    auto tall = std::make_shared<oskit::ImageView>(image);
    tall->setFrame({0, 40, 40, 40});
    for (const auto& v : {wide, tall}) {
        v->setContentMode(oskit::ImageView::ContentMode::ScaleAspectFit);
        root.addSubview(v);
    }
    oskit::ViewPainter painter;
    Canvas canvas(80, 80);
    canvas.paint(painter, {&root}, 1);
    // In the wide frame, as wide as the frame (80) and 20 high in the middle; in the
    // square one 40 by 10, centred.
    EXPECT_EQ(canvas.at(40, 9), kBlack);
    EXPECT_EQ(canvas.at(40, 11), kRed);
    EXPECT_EQ(canvas.at(1, 20), kRed);
    EXPECT_EQ(canvas.at(40, 31), kBlack);
    EXPECT_EQ(canvas.at(20, 54), kBlack);
    EXPECT_EQ(canvas.at(20, 56), kRed);
    EXPECT_EQ(canvas.at(20, 64), kRed);
    EXPECT_EQ(canvas.at(20, 66), kBlack);
    // Stretched (unless set), the image fills the frame.
    tall->setContentMode(oskit::ImageView::ContentMode::ScaleToFill);
    canvas = Canvas(80, 80);
    canvas.paint(painter, {&root}, 1);
    EXPECT_EQ(canvas.at(20, 41), kRed);
    EXPECT_EQ(canvas.at(20, 78), kRed);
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

// A text view's text stands within its text container's insets (8 above and below
// unless set) and its lines' padding; a view too short for one line within its insets
// cuts the line, and the report says so.
TEST(ViewPainter, ATextViewDrawsWithinItsInsetsAndOneTooShortForALineIsReported) {
    oskit::ViewPainter painter;
    struct Drawn {
        std::array<int, 4> ink;
        std::vector<std::string> cut;
    };
    const auto draw = [&painter](double height, const oskit::EdgeInsets* inset) {
        View root(Rect{0, 0, 200, 80});
        auto text = std::make_shared<oskit::TextView>(Rect{0, 0, 200, height});
        text->setFont("Helvetica", 16);
        text->setText("Hjpg");
        if (inset != nullptr) text->setTextContainerInset(*inset);
        root.addSubview(text);
        Canvas canvas(200, 80, {255, 255, 255, 255});
        canvas.paint(painter, {&root}, 2);
        return Drawn{canvas.ink(), painter.lastReport().cutTexts};
    };
    const oskit::EdgeInsets none{}, moved{3, 10, 0, 0};
    const Drawn tall = draw(40, nullptr), tallNone = draw(40, &none), tallMoved = draw(40, &moved);
    ASSERT_GE(tall.ink[0], 0);
    // Pixels at scale 2: the default insets put the text 8 points lower than none do;
    // left and top insets move it by theirs.
    EXPECT_NEAR(tall.ink[1] - tallNone.ink[1], 16, 1);
    EXPECT_NEAR(tallMoved.ink[0] - tallNone.ink[0], 20, 1);
    EXPECT_NEAR(tallMoved.ink[1] - tallNone.ink[1], 6, 1);
    EXPECT_TRUE(tall.cut.empty());
    // A view one line high without insets shows the whole line; with the default insets
    // it cuts it.
    const double line = [] {
        oskit::LaidOutText laid;
        return Label::layOut("", {16, false}, 1e6, laid) ? laid.lineHeight : 0.0;
    }();
    ASSERT_GT(line, 0);
    const Drawn fits = draw(line, &none), cut = draw(line, nullptr);
    EXPECT_EQ(fits.ink, tallNone.ink);
    EXPECT_TRUE(fits.cut.empty());
    EXPECT_EQ(cut.cut, std::vector<std::string>{"Hjpg"});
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


// ---- Chinese text and what a paint reports ----

TEST(ViewPainter, ChineseTextDrawsAndWhatCannotBeDrawnIsReported) {
    oskit::ViewPainter painter;
    const auto paint = [&painter](const std::shared_ptr<View>& view) {
        View root(Rect{0, 0, 200, 60});
        root.addSubview(view);
        Canvas canvas(200, 60, {255, 255, 255, 255});
        canvas.paint(painter, {&root}, 1);
        return canvas.ink();
    };
    const auto label = [](const std::string& text, double width) {
        auto l = std::make_shared<Label>(Rect{0, 0, width, 30});
        l->setText(text);
        l->setFont({14, false});
        return l;
    };
    // Seven ideographs from the CJK font, each about a font size wide.
    const std::array<int, 4> ink = paint(label("我已阅读并同意", 200));
    EXPECT_GT(ink[2] - ink[0], 7 * 12);
    EXPECT_LT(ink[2] - ink[0], 7 * 16);
    EXPECT_TRUE(painter.lastReport().missingCharacters.empty());
    EXPECT_TRUE(painter.lastReport().cutTexts.empty());

    // A character no font has (a private-use one) is counted; so is a text its box cuts.
    paint(label("a\xEE\x80\x80" "b", 200));
    EXPECT_EQ(painter.lastReport().missingCharacters, U"\uE000");
    paint(label("我已阅读并同意", 60));
    EXPECT_EQ(painter.lastReport().cutTexts, std::vector<std::string>{"我已阅读并同意"});

    // A picture asked for by name and not found.
    auto missing = std::make_shared<oskit::ImageView>(oskit::Image::named("no_such_picture"));
    missing->setFrame({0, 0, 20, 20});
    paint(missing);
    EXPECT_EQ(painter.lastReport().missingImages, std::vector<std::string>{"no_such_picture.png"});
    EXPECT_TRUE(painter.lastReport().missingCharacters.empty());
}

// ---- Shadows, corners and turned views ----

TEST(ViewPainter, ShadowsFallByTheirOffsetAndFadeWithDistance) {
    oskit::ViewPainter painter;
    const auto paint = [&painter](double opacity) {
        View root(Rect{0, 0, 80, 80});
        auto card = box({20, 20, 40, 40}, {1, 0, 0, 1});
        card->setCornerRadius(5);
        card->setShadow({{1, 1, 1, 1}, opacity, 3, {0, 4}});
        root.addSubview(card);
        Canvas canvas(80, 80);
        canvas.paint(painter, {&root}, 1);
        return canvas;
    };
    const Canvas none = paint(0);
    const Canvas shadowed = paint(0.9);
    EXPECT_EQ(none.at(40, 62), kBlack);
    // Below the card (the offset's side) the shadow shows; above it, at the same distance,
    // much less; far away nothing. The card itself covers its shadow.
    const int below = shadowed.at(40, 62)[0], above = shadowed.at(40, 17)[0];
    EXPECT_GT(below, 100);
    EXPECT_LT(above, below / 4);
    EXPECT_GT(shadowed.at(40, 62)[0], shadowed.at(40, 66)[0]);
    EXPECT_EQ(shadowed.at(40, 75), kBlack);
    EXPECT_EQ(shadowed.at(40, 40), kRed);
}

TEST(ViewPainter, OnlyTheMaskedCornersAreRoundedAndTheyCutTheSubviews) {
    View root(Rect{0, 0, 40, 40});
    auto tag = box({0, 0, 40, 40}, {1, 0, 0, 1});
    tag->setCornerRadius(12);
    tag->setRoundedCorners(oskit::kCornerTopRight | oskit::kCornerBottomLeft);
    tag->setClipsToBounds(true);
    auto inside = box({0, 0, 40, 20}, {0, 1, 0, 1});
    tag->addSubview(inside);
    root.addSubview(tag);
    Canvas canvas(40, 40);
    oskit::ViewPainter painter;
    canvas.paint(painter, {&root}, 1);
    EXPECT_EQ(canvas.at(0, 0), kGreen);   // square: the subview shows to the corner
    EXPECT_EQ(canvas.at(39, 0), kBlack);  // rounded: cut
    EXPECT_EQ(canvas.at(0, 39), kBlack);
    EXPECT_EQ(canvas.at(39, 39), kRed);
    EXPECT_EQ(canvas.at(20, 30), kRed);
}

TEST(ViewPainter, ATurnedViewTurnsAboutItsCentreWithItsSubviews) {
    oskit::ViewPainter painter;
    const auto inkOf = [&painter](double angle) {
        View root(Rect{0, 0, 100, 100});
        auto bar = box({30, 45, 40, 10}, {1, 0, 0, 1});
        bar->addSubview(box({0, 0, 10, 10}, {0, 1, 0, 1}));  // its left end green
        bar->setRotation(angle);
        root.addSubview(bar);
        Canvas canvas(100, 100);
        canvas.paint(painter, {&root}, 1);
        return std::make_pair(canvas.ink(), canvas);
    };
    const auto [upright, uprightCanvas] = inkOf(0);
    EXPECT_EQ(upright, (std::array<int, 4>{30, 45, 70, 55}));
    // A quarter turn clockwise: standing, the left end now on top.
    const auto [standing, standingCanvas] = inkOf(M_PI / 2);
    EXPECT_NEAR(standing[0], 45, 1);
    EXPECT_NEAR(standing[2], 55, 1);
    EXPECT_NEAR(standing[1], 30, 1);
    EXPECT_NEAR(standing[3], 70, 1);
    EXPECT_EQ(standingCanvas.at(50, 34), kGreen);
    EXPECT_EQ(standingCanvas.at(50, 60), kRed);
    // Minus 45 degrees: across the diagonal that rises to the right, green at the bottom left.
    const auto [slanted, slantedCanvas] = inkOf(-M_PI / 4);
    EXPECT_NEAR(slanted[2] - slanted[0], (40 + 10) / std::sqrt(2.0), 2);
    EXPECT_EQ(slantedCanvas.at(50, 50), kRed);
    EXPECT_EQ(slantedCanvas.at(39, 61), kGreen);
    EXPECT_EQ(slantedCanvas.at(61, 61), kBlack);
}

TEST(ViewPainter, AScaledViewShrinksAboutItsCentreAndItsAnimationRunsOnTheClock) {
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    oskit::ViewPainter painter;
    painter.setClock(clock);
    View root(Rect{0, 0, 100, 100});
    auto square = box({30, 30, 40, 40}, {1, 0, 0, 1});
    square->addSubview(box({0, 0, 10, 10}, {0, 1, 0, 1}));  // its top left corner green
    root.addSubview(square);
    Canvas canvas(100, 100);
    const auto inkNear = [&](std::array<int, 4> expected) {
        canvas = Canvas(100, 100);
        canvas.paint(painter, {&root}, 1);
        const std::array<int, 4> ink = canvas.ink();
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ink[i], expected[i], 1) << i;
    };
    // Half its size about its centre, with its subviews.
    square->setScale(0.5);
    inkNear({40, 40, 60, 60});
    EXPECT_EQ(canvas.at(42, 42), kGreen);
    EXPECT_EQ(canvas.at(50, 50), kRed);
    square->setScale(0);
    inkNear({-1, -1, -1, -1});
    // From whole to nothing in a second, eased, over and over from its begin; before it,
    // the view's own scale (nothing).
    const double now = std::chrono::duration<double>(clock->now().time_since_epoch()).count();
    square->setScaleAnimation(oskit::ScaleAnimation{1, 0, 1, now + 1});
    inkNear({-1, -1, -1, -1});
    clock->advance(std::chrono::seconds(1));
    inkNear({30, 30, 70, 70});
    clock->advance(std::chrono::milliseconds(500));
    inkNear({40, 40, 60, 60});
    clock->advance(std::chrono::seconds(1));
    inkNear({40, 40, 60, 60});
}

// ---- Styled text ----

TEST(ViewPainter, StyledTextHasItsRunsFontsAndColoursItsStrikeAndItsLineSpacing) {
    oskit::ViewPainter painter;
    const auto paint = [&painter](const std::shared_ptr<View>& view) {
        View root(Rect{0, 0, 200, 100});
        root.addSubview(view);
        Canvas canvas(200, 100, {255, 255, 255, 255});
        canvas.paint(painter, {&root}, 1);
        return canvas;
    };
    const auto label = [](const std::string& text, oskit::TextStyle style) {
        auto l = std::make_shared<Label>(Rect{0, 0, 200, 100});
        l->setText(text);
        l->setFont({30, false});
        l->setNumberOfLines(0);
        l->setTextRuns(style.runs);
        l->setLineSpacing(style.lineSpacing);
        l->setStrikethrough(style.strikethrough);
        return l;
    };
    // The first character in a smaller font: the text is narrower and its first glyph lower.
    const std::array<int, 4> plain = paint(label("￥88", {})).ink();
    const std::array<int, 4> price = paint(label("￥88", {{{0, 1, oskit::SystemFont{12, false}, std::nullopt}}})).ink();
    EXPECT_LT(price[2] - price[0], plain[2] - plain[0] - 10);

    // The strike: one dark row across the whole text, which the plain text lacks.
    const auto longestDarkRun = [](const Canvas& c) {
        int best = 0;
        for (int y = 0; y < c.height; ++y) {
            int run = 0;
            for (int x = 0; x < c.width; ++x) {
                run = c.at(x, y)[0] < 128 ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    };
    const Canvas struck = paint(label("1111", {{}, 0, true}));
    const std::array<int, 4> struckInk = struck.ink();
    EXPECT_GE(longestDarkRun(struck), struckInk[2] - struckInk[0] - 2);
    EXPECT_LT(longestDarkRun(paint(label("1111", {}))), (struckInk[2] - struckInk[0]) / 2);

    // Line spacing puts the second line further from the first by it.
    const std::array<int, 4> tight = paint(label("a\nb", {})).ink();
    const std::array<int, 4> spaced = paint(label("a\nb", {{}, 12, false})).ink();
    EXPECT_NEAR((spaced[3] - spaced[1]) - (tight[3] - tight[1]), 12, 1);

    // A link's run in its own colour in a text view; the rest in the text's colour.
    auto text = std::make_shared<oskit::TextView>(Rect{0, 0, 200, 100});
    text->setFont("Helvetica", 30);
    text->setText("ab");
    text->setTextRuns({{1, 1, std::nullopt, Color{0, 0.5, 0, 1}}});
    const Canvas linked = paint(text);
    int green = 0, black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const RGB p = linked.at(x, y);
            green += p[1] > 60 && p[0] < 40 && p[2] < 40;
            black += p[0] < 40 && p[1] < 40 && p[2] < 40;
        }
    EXPECT_GT(green, 20);
    EXPECT_GT(black, 20);
}

// ---- Images: stretched, tinted, JPEG ----

TEST(ViewPainter, StretchableImagesKeepTheirCapsAndTemplatesTakeTheTint) {
    // Two pixels each of red, green and blue.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 2; ++y)
        for (const RGB& c : {kRed, kRed, kGreen, kGreen, kWhite, kWhite}) pixels.insert(pixels.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255});
    const auto strip = std::make_shared<oskit::Image>(6, 2, pixels);
    oskit::ViewPainter painter;
    const auto paint = [&painter](std::shared_ptr<const oskit::Image> image, const Color* tint = nullptr) {
        View root(Rect{0, 0, 30, 10});
        auto view = std::make_shared<oskit::ImageView>(std::move(image));
        view->setFrame({0, 0, 30, 10});
        if (tint != nullptr) view->setTintColor(*tint);
        root.addSubview(view);
        Canvas canvas(30, 10);
        canvas.paint(painter, {&root}, 1);
        return canvas;
    };
    // Stretched evenly, the colours blend where the middle meets the ends; with caps of
    // two pixels, the ends stay two pixels wide and the middle is green throughout.
    const Canvas even = paint(strip);
    EXPECT_EQ(even.at(4, 5), kRed);
    EXPECT_NE(even.at(10, 5), kGreen);
    const Canvas stretched = paint(strip->resizableImage({0, 2, 0, 2}));
    EXPECT_EQ(stretched.at(0, 5), kRed);
    for (int x : {8, 10, 20}) EXPECT_EQ(stretched.at(x, 5), kGreen) << x;
    EXPECT_EQ(stretched.at(29, 5), kWhite);

    const Color blue{0, 0, 1, 1};
    EXPECT_EQ(paint(strip, &blue).at(4, 5), kRed);
    EXPECT_EQ(paint(strip->templateImage(), &blue).at(8, 5), (RGB{0, 0, 255}));
}

// A JPEG of the size, all one colour, as a server sends pictures.
std::string jpegOf(int width, int height, RGB color) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), {uint8_t(color[0]), uint8_t(color[1]), uint8_t(color[2])});
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    free(out);
    return bytes;
}

TEST(ViewPainter, JpegPicturesDrawLikePngOnes) {
    const auto image = oskit::Image::withData(jpegOf(16, 8, {0, 0, 255}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (oskit::Size{16, 8}));
    View root(Rect{0, 0, 20, 20});
    auto view = std::make_shared<oskit::ImageView>(image);
    view->setFrame({2, 2, 16, 8});
    root.addSubview(view);
    Canvas canvas(20, 20);
    oskit::ViewPainter painter;
    canvas.paint(painter, {&root}, 1);
    const RGB p = canvas.at(10, 6);
    EXPECT_LT(p[0], 8);
    EXPECT_GT(p[2], 245);
    // Bytes that are neither PNG nor JPEG, or a JPEG cut short, give no picture.
    EXPECT_FALSE(oskit::Image::withData("GIF89a...."));
    EXPECT_FALSE(oskit::Image::withData(jpegOf(16, 8, {0, 0, 255}).substr(0, 20)));
}

// ---- The activity indicator ----

TEST(ViewPainter, AnAnimatingIndicatorPulsesAndAStoppedOneIsGone) {
    auto clock = std::make_shared<oskit::test::VirtualClock>();
    oskit::ViewPainter painter;
    painter.setClock(clock);
    View root(Rect{0, 0, 40, 40});
    auto indicator = std::make_shared<oskit::ActivityIndicator>(Rect{0, 0, 40, 40});
    root.addSubview(indicator);
    const auto paint = [&] {
        Canvas canvas(40, 40);
        canvas.paint(painter, {&root}, 1);
        return canvas;
    };
    indicator->startAnimating();
    const Canvas first = paint();
    EXPECT_NE(first.ink()[0], -1);
    EXPECT_EQ(paint().rgba, first.rgba);  // the same moment looks the same
    clock->advance(std::chrono::milliseconds(250));
    const Canvas later = paint();
    EXPECT_NE(later.rgba, first.rgba);
    clock->advance(std::chrono::milliseconds(750));
    EXPECT_EQ(paint().rgba, first.rgba);  // once round in a second
    indicator->stopAnimating();
    EXPECT_EQ(paint().ink()[0], -1);
}

}  // namespace OMSA_UNITY_ID
