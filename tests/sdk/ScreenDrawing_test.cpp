// The user centre's screens as they are drawn, at scale 2 on a 390 by 844 screen: the
// cards of the top-up, activity, gift and comment screens stand on their shadows, the
// navigation and tab bars draw their shadow lines, the comment banner shows whole at its
// own aspect, and the account tab's password and real-name rows have their titles at
// the left as the phone row has.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "CentreFixture.h"
#include "oskit/ViewPainter.h"
#include "sdk/ZUGAMESDK/TCSu/TCActivityVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuWalletVC.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using omsa_test::PlatformMock;

constexpr int kScale = 2;

// The screen as a person sees it: every window, back to front.
struct Screenful {
    int width = int(omsa_test::kScreenWidth) * kScale;
    int height = 844 * kScale;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0);

    // The pixel at (x, y) pixels.
    std::array<int, 3> pixel(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Whether any pixel of the box (points) differs from white and from the colour.
    bool inked(const oskit::Rect& box, std::array<int, 3> ground) const {
        for (int y = int(box.y * kScale); y < int((box.y + box.height) * kScale); ++y)
            for (int x = int(box.x * kScale); x < int((box.x + box.width) * kScale); ++x) {
                const std::array<int, 3> p = pixel(x, y);
                if (p != ground && p != std::array<int, 3>{255, 255, 255}) return true;
            }
        return false;
    }
};

class ScreenDrawing : public omsa_test::CentreFixture {
protected:
    void SetUp() override {
        CentreFixture::SetUp();
        m_dScale = oskit::Screen::main().scale();
        oskit::Screen::main().setScale(kScale);
        std::filesystem::create_directory_symlink(
            std::string(OMSA_SOURCE_DIR) + "/sdk/ZUGAMESDK/Resources/VURIZ.bundle",
            std::filesystem::path(bundle()) / "VURIZ.bundle");
    }
    void TearDown() override {
        oskit::Screen::main().setScale(m_dScale);
        CentreFixture::TearDown();
    }

    // Main thread.
    static Screenful paint() {
        Screenful s;
        std::vector<const oskit::View*> roots;
        for (const auto& window : oskit::Window::windows()) roots.push_back(window.get());
        oskit::ViewPainter painter;
        painter.paint(roots, nullptr, s.rgba.data(), s.width, s.height, kScale);
        return s;
    }
    // The view's frame on the screen, in points.
    static oskit::Rect onScreen(const oskit::View& view) {
        const oskit::Point at = view.convertToWindow({0, 0});
        return {at.x, at.y, view.frame().width, view.frame().height};
    }
    // The frontmost view the target names on screen.
    oskit::View* find(const std::string& target) {
        oskit::View* view = m_pDriver->find(target).view;
        EXPECT_NE(view, nullptr) << target;
        return view;
    }

    // The card the target names (or, with parent, the target's parent) shows its shadow
    // just beside its left edge: the pixel there changes when the shadow goes.
    void expectShadowBeside(const std::string& target, bool parent = false) {
        m_kMain.run([&] {
            oskit::View* card = find(target);
            if (card == nullptr) return;
            if (parent) card = card->superview();
            const oskit::Rect f = onScreen(*card);
            const int x = int(f.x * kScale) - 1, y = int((f.y + f.height / 2) * kScale);
            const int shadowed = paint().pixel(x, y)[0];
            const oskit::Shadow shadow = card->shadow();
            card->setShadow({});
            const int bare = paint().pixel(x, y)[0];
            card->setShadow(shadow);
            EXPECT_GT(std::abs(shadowed - bare), 2) << target << ": " << shadowed << " with, " << bare << " without";
        });
    }

    double m_dScale = 1;
};

TEST_F(ScreenDrawing, TheCardsStandOnTheirShadows) {
    present(m_kMain.run([] { return std::make_shared<TCSuWalletVC>(); }));
    expectShadowBeside("alipayBtn", true);

    m_kMock.queue("Sdkdetail/gameActivity", PlatformMock::plain(json::parse(R"({"lists": [{"post_title": "活动",
        "flag": "热", "flag_color": "#FF0000", "post_date": "12-15", "openurl": "https://act.test/A"}],
        "now_page": 1, "total_page": 1})")));
    host<TCActivityVC>();
    handleReplies();
    expectShadowBeside("bgView");

    m_kMock.queue("Sdkdetail1/card", PlatformMock::plain(json::parse(R"([{"id": 5, "name": "礼包", "status": 0,
        "code": "G-5", "card_context": "兑换", "end_time": "2027-01-01", "excerpt": "钻石x10"}])")));
    host<TCGiftVC>();
    handleReplies();
    expectShadowBeside("giftView");

    m_kMock.serve("Sdkcomments/get", PlatformMock::plain(json::parse(R"({"a": 1, "b": "ok", "c": {"lists": [{"id": 1,
        "full_name": "玩家", "content": "好玩", "createtime": "3天前", "avatar": "", "good": 4, "isgood": 0,
        "level": 0, "goldcoin": 0, "vippic": "", "paypic": [], "plpic": "", "number_reply": 2}],
        "now_page": 1, "total_page": 1}})")));
    host<TCPingVC>();
    handleReplies();
    expectShadowBeside("bgView");
}

TEST_F(ScreenDrawing, TheNavigationAndTabBarsDrawTheirShadowLines) {
    // A line of #f0f0f0 along the navigation bar's lower edge, over the white page.
    m_kMain.run([this] {
        auto page = std::make_shared<oskit::ViewController>();
        auto nav = std::make_shared<TCNavigationController>(page);
        auto window = oskit::Window::create({0, 0, omsa_test::kScreenWidth, 844});
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        m_pHosts.push_back(window);
        page->view()->setBackgroundColor({1, 1, 1, 1});
        const oskit::Rect bar = onScreen(*nav->navigationBar());
        const Screenful s = paint();
        const int below = int((bar.y + bar.height) * kScale);
        EXPECT_EQ(s.pixel(100, below), (std::array<int, 3>{240, 240, 240}));
        EXPECT_EQ(s.pixel(100, below + 2), (std::array<int, 3>{255, 255, 255}));
    });
    // A line of 250/255 grey along the user centre's tab bar's upper edge.
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    handleReplies();
    m_kMain.run([&] {
        const oskit::Rect bar = onScreen(*tabs->tabBar());
        EXPECT_EQ(paint().pixel(100, int(bar.y * kScale) - 1), (std::array<int, 3>{250, 250, 250}));
    });
}

TEST_F(ScreenDrawing, TheCommentBannerIsDrawnWholeAtItsOwnAspect) {
    host<TCPingVC>();
    handleReplies();
    m_kMain.run([&] {
        oskit::View* banner = find("picView");
        ASSERT_NE(banner, nullptr);
        const oskit::Rect f = onScreen(*banner);
        const std::shared_ptr<const oskit::Image> picture = UIImageTCColor::sdkImageNamed("tc_tab_ping_topPic.png");
        ASSERT_GT(picture->pixelWidth(), 0);
        ASSERT_EQ(picture->pixelHeight(), int(f.height * kScale));  // as high as the banner: whole, not stretched
        // Centred across the page at its own size: pixel for pixel the picture's, where it
        // is opaque.
        const int left = int((f.x + (f.width - picture->size().width) / 2) * kScale), top = int(f.y * kScale);
        const Screenful s = paint();
        int compared = 0;
        for (int y = 0; y < picture->pixelHeight(); y += 7) {
            for (int x = 0; x < picture->pixelWidth(); x += 5) {
                const uint8_t* p = &picture->rgba()[(size_t(y) * size_t(picture->pixelWidth()) + size_t(x)) * 4];
                if (p[3] != 255) continue;
                const std::array<int, 3> drawn = s.pixel(left + x, top + y);
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(drawn[size_t(k)], p[k], 2) << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 500);
    });
}

TEST_F(ScreenDrawing, ThePasswordAndRealNameRowsHaveTheirTitlesAtTheLeft) {
    m_kMock.serve(
        "sdkhomexiaov2/index",
        PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", {{"nicename", "阿七"}, {"ismobile", 1}, {"id_card", 1}}}}}}));
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    handleReplies();
    m_kMain.run([&] {
        const Screenful s = paint();
        for (const char* row : {"mobileTitleL", "showForgetView", "goToRz"}) {
            oskit::View* view = find(row);
            ASSERT_NE(view, nullptr);
            const oskit::Rect f = onScreen(*view);
            const oskit::Rect card = onScreen(*view->superview());
            // The title's ink starts 15 in from the card's edge; the middle of the row is empty.
            EXPECT_TRUE(s.inked({card.x + 15, f.y + 10, 60, 24}, {255, 255, 255})) << row;
            EXPECT_FALSE(s.inked({card.x + 110, f.y + 4, 120, 36}, {255, 255, 255})) << row;
        }
    });
}

}  // namespace OMSA_UNITY_ID
