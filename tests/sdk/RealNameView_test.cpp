// The publisher's identity form: its checks in order, what it sends, its sizes, and its
// title drawn clear of the logo.
#include <gtest/gtest.h>

#include "PublisherFixture.h"
#include "oskit/Device.h"
#include "oskit/ViewPainter.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKRealNameView.h"
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;

// Drives the form as a player would: a test shows it, types into its fields and taps a button,
// then compares the recorded callbacks, the toasts and the requests that reached the publisher
// mock. Form and callbacks live on the main thread, so each access goes through m_kMain.run, with
// settle() called outside it.
class RealNameView : public omsa_test::PublisherFixture {
protected:
    // A form on the game's window whose callbacks write into outcome.
    std::shared_ptr<ZUGameSDKRealNameView> show() {
        return m_kMain.run([this] {
            std::shared_ptr<ZUGameSDKRealNameView> form = ZUGameSDKRealNameView::create();
            form->setSuccess([this](const json& r) { m_kOutcome.push_back({"success", r}); });
            form->setFailure([this](const json& f) { m_kOutcome.push_back({"failure", f}); });
            form->initWithView(*m_pWindow);
            return form;
        });
    }
    // Returns the callbacks of this one tap as [name, payload] pairs, or an empty array when
    // neither ran. Clearing the outcome first keeps an earlier tap's result out, and reading it
    // after settle() gives a reply time to arrive.
    json submit(const std::shared_ptr<ZUGameSDKRealNameView>& form, const std::string& name, const std::string& card) {
        m_kMain.run([&] {
            m_kOutcome = json::array();
            form->NameField().setText(name);
            form->payPwdField().setText(card);
            form->LoginButton().sendTouchUpInside();
        });
        settle();
        return m_kMain.run([this] { return m_kOutcome; });
    }

    // It must start as an array: a null value would not equal the json::array() the tests expect
    // when no callback ran.
    json m_kOutcome = json::array();  // main thread
};

TEST_F(RealNameView, ChecksRunInOrderAndSendNothing) {
    // With a token stored, a missing token cannot be what stops these submits.
    m_kMain.run([] { TCKeyChain::save("ZUTOKEN", "TOK"); });
    const omsa_test::Watched form = show();
    struct Case {
        std::string name, card, toast;
    };
    // The first row is wrong in both fields, yet the name's toast is expected, so the name is
    // checked first. The second card holds a control character and must be called illegal, not
    // badly formed.
    const std::vector<Case> cases = {
        {"", "\x01", "请输入姓名"},
        {"张三", std::string("1\x01", 2), "证件号含有非法字符"},
        {"张三", "", "请输入证件号"},
        {"张三", "1101张", "证件号格式错误"},
    };
    // One form takes all four submits, so a failed check must leave it usable.
    for (const Case& c : cases) {
        EXPECT_EQ(submit(form, c.name, c.card), json::array());
        EXPECT_EQ(toasts().back(), c.toast);
    }
    // Four refused submits, four toasts: a check that failed must stop the later ones from
    // toasting too.
    EXPECT_EQ(toasts().size(), cases.size());
    EXPECT_TRUE(m_kPublisher.requests().empty());
}

TEST_F(RealNameView, SendsTheSignedFormWithTheStoredToken) {
    m_kMain.run([] { TCKeyChain::save("ZUTOKEN", "TOK"); });
    // Held as Watched, not as a shared_ptr, which would itself keep the form alive and make the
    // expired() check below fail.
    const omsa_test::Watched form = show();
    m_kPublisher.queue("/api/member/realName", omsa_test::PublisherMock::json({{"code", "1"}, {"msg", "ok"}}));
    // json::array keeps the outer braces a list; without it, a single string-keyed pair would be
    // read as the object {"success": ...}.
    EXPECT_EQ(submit(form, "张三", "11010519491231002X"), json::array({{"success", {{"code", "1"}, {"msg", "ok"}}}}));
    const auto sent = m_kPublisher.requests("/api/member/realName");
    ASSERT_EQ(sent.size(), 1u);
    // The three fields arrive encoded, so they are not compared with the text typed or the token
    // stored.
    EXPECT_EQ(sent[0].field("cardId"), "MTEwMTA1MTk0OTEyMzEwMDJY");
    EXPECT_EQ(sent[0].field("realName"), "5byg5LiJ");
    EXPECT_EQ(sent[0].field("token"), "VE9L");
    EXPECT_EQ(toasts(), std::vector<std::string>{"实名认证成功"});
    // It left the window, and nothing keeps it any more.
    EXPECT_TRUE(m_kMain.run([form] { return form.expired(); }));
}

TEST_F(RealNameView, WithoutATokenNothingIsSent) {
    m_kMain.run([] { TCKeyChain::deleteKeyData("ZUTOKEN"); });
    const omsa_test::Watched form = show();
    const json out = submit(form, "张三", "11010519491231002X");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][0], "failure");
    EXPECT_TRUE(out[0][1].is_object());
    EXPECT_TRUE(m_kPublisher.requests().empty());
    // Unlike after a success, the form is still on its window, so the player can try again.
    EXPECT_NE(m_kMain.run([form] { return form->superview(); }), nullptr);
}

TEST_F(RealNameView, CloseCallsNeither) {
    const omsa_test::Watched form = show();
    m_kMain.run([form] { form->closeBtn().sendTouchUpInside(); });
    settle();
    // It left the window, and nothing keeps it any more.
    EXPECT_TRUE(m_kMain.run([form] { return form.expired(); }));
    EXPECT_EQ(m_kMain.run([this] { return m_kOutcome; }), json::array());
}

TEST_F(RealNameView, RowsAreLowerOnTheSmallScreens) {
    struct Case {
        double width, height, scale;
        int64_t row, panel;
    };
    // Both 320-wide screens expect rows of 35 and a panel of 290; the wider two expect 50 and 340,
    // at scale 1 as well as 2.
    const std::vector<Case> cases = {{320, 480, 2, 35, 290}, {320, 568, 2, 35, 290}, {375, 667, 2, 50, 340},
                                     {1024, 768, 1, 50, 340}};
    oskit::Screen& screen = oskit::Screen::main();
    // The screen is shared by the whole process, so its size and scale are saved here and put back
    // after the loop.
    const double w = screen.width(), h = screen.height(), s = screen.scale();
    for (const Case& c : cases) {
        m_kMain.run([&] {
            screen.setSize(c.width, c.height);
            screen.setScale(c.scale);
            // Created only after the screen is resized, since its heights are expected to follow
            // the screen it is made on.
            auto form = ZUGameSDKRealNameView::create();
            EXPECT_EQ(form->view_height(), c.row) << c.width;
            EXPECT_EQ(form->NameView_height(), c.panel) << c.width;
            EXPECT_EQ(form->RealNameView().frame().height, double(c.panel));
            EXPECT_EQ(form->LoginButton().frame().height, double(c.row));
        });
    }
    m_kMain.run([&] {
        screen.setSize(w, h);
        screen.setScale(s);
    });
}

TEST_F(RealNameView, TheTitleIsDrawnClearOfTheLogoAndItsSeparator) {
    oskit::Screen& screen = oskit::Screen::main();
    const double w = screen.width(), h = screen.height(), s = screen.scale();
    struct Case {
        double width, height;
        bool centred;
    };
    // A portrait phone's panel is too narrow to centre the title clear of them.
    for (const Case& c : {Case{375, 667, false}, Case{667, 375, true}}) {
        m_kMain.run([&] {
            screen.setSize(c.width, c.height);
            screen.setScale(2);
            auto form = ZUGameSDKRealNameView::create();
            form->setAlpha(1);
            oskit::View& panel = form->RealNameView();
            const double width = panel.frame().width;
            // The title's orange, in the header beside the logo's and separator's end (at
            // 142 points in the panel).
            const int pw = int(width) * 2, ph = 60 * 2;
            // Starts as opaque white, four bytes a pixel, and covers only the panel's top 60
            // points, which are 120 pixel rows at scale 2.
            std::vector<uint8_t> rgba(size_t(pw) * size_t(ph) * 4, 255);
            const oskit::Rect at = panel.frame();
            // Moved to the origin for the painting, so that a point in the panel maps to the
            // picture by doubling alone; the real frame is put back afterwards.
            panel.setFrame({0, 0, at.width, at.height});
            oskit::ViewPainter painter;
            painter.paint({&panel}, nullptr, rgba.data(), pw, ph, 2);
            panel.setFrame(at);
            int orange = 0;
            // The box spans x 100 to 148 and y 15 to 40 in points, so pixels 200 to 295 across and
            // 30 to 79 down. It ends 6 points past the separator.
            for (int y = 15 * 2; y < 40 * 2; ++y)
                for (int x = 100 * 2; x < 148 * 2; ++x) {
                    const uint8_t* p = &rgba[(size_t(y) * size_t(pw) + size_t(x)) * 4];
                    // White fails the green and blue limits, so the untouched background is never
                    // counted.
                    orange += p[0] > 200 && p[1] < 170 && p[2] < 130 ? 1 : 0;
                }
            EXPECT_EQ(orange, 0) << c.width;
            for (const auto& sub : panel.subviews()) {
                const auto* title = dynamic_cast<const oskit::Label*>(sub.get());
                if (title == nullptr || title->text() != "实名认证") continue;
                // Compares two truth values, so the portrait case also fails if the title is
                // centred. The title counts as 100 wide: in a panel of 300 its centred x would be
                // 100.
                EXPECT_EQ(title->frame().x == (width - 100) / 2, c.centred) << c.width;
            }
        });
    }
    m_kMain.run([&] {
        screen.setSize(w, h);
        screen.setScale(s);
    });
}

}  // namespace OMSA_UNITY_ID
