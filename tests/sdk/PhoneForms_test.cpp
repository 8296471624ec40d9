// The user centre's phone binding, unbinding and real-name forms against the platform
// mock, each in its cover: the checks and the server's answers, the SMS-code requests
// and their count-down, the masked number, and closing.
#include <gtest/gtest.h>

#include <optional>

#include "CentreFixture.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBangView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuJieView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRzView.h"
#include "support/LogCapture.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using json = nlohmann::json;
using omsa_test::PlatformMock;
using namespace std::chrono_literals;

// Drives the three forms the way a user would: put one up in its cover, type into its fields,
// press a button by its action name, let the mock's reply be handled, then look at toasts,
// requests and the cover. Views and the recorded callbacks belong to the main thread, so the tests
// reach them through m_kMain.run. Time moves only through advance(), which lets the count-down be
// checked without waiting.
class PhoneForms : public omsa_test::CentreFixture {
protected:
    // A form in its cover whose backBlock counts into m_vBacks.
    std::shared_ptr<TCSuBangView> bang() {
        auto form = m_kMain.run([this] {
            auto f = TCSuBangView::ViewFromXib();
            f->setBackBlock([this](const std::string& masked) { m_vBacks.push_back(masked); });
            return f;
        });
        return cover(form);
    }
    std::shared_ptr<TCSuJieView> jie() {
        auto form = m_kMain.run([this] {
            auto f = TCSuJieView::ViewFromXib();
            // This block receives no argument, so a fixed word is recorded to make the run
            // countable.
            f->setBackBlock([this] { m_vBacks.push_back("back"); });
            return f;
        });
        return cover(form);
    }
    // Returns a copy taken on the main thread, where the blocks write the list.
    std::vector<std::string> backs() {
        return m_kMain.run([this] { return m_vBacks; });
    }

    std::vector<std::string> m_vBacks;  // main thread
};

// ---- Submitting: each case types into a new form and presses "doCommit" once.

struct Commit {
    // Also becomes the test's name suffix, so it must be unique and hold only characters
    // GoogleTest allows there.
    const char* name;
    bool bind;                             // the binding form, else the unbinding one
    const char* number;                    // binding only
    const char* code;
    std::optional<PlatformMock::Reply> reply;  // none: nothing may be sent
    const char* toast;                     // "" when none
    // Decides three checks at once: the backBlock runs, the cover goes and the code field is
    // emptied; otherwise none of these happens.
    bool accepted;
};

class Submitting : public PhoneForms, public ::testing::WithParamInterface<Commit> {};

TEST_P(Submitting, ChecksThenTheServersWord) {
    const Commit& c = GetParam();
    if (c.reply) m_kMock.queue(c.bind ? "Sdkhome/bdtel" : "Sdkhome/jiebang", *c.reply);
    // Held by the shared base type because the code field is common to both forms; the number
    // field is reached through the binding form alone.
    std::shared_ptr<TCSuCodeForm> form;
    if (c.bind) {
        auto b = bang();
        m_kMain.run([&] { b->numF()->setText(c.number); });
        form = b;
    } else {
        form = jie();
    }
    m_kMain.run([&] { form->codeF()->setText(c.code); });
    tap("doCommit");
    handleReplies();
    // A first character of zero means the empty string, for which no toast at all is expected.
    EXPECT_EQ(toasts(), *c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
    const std::vector<PlatformMock::Request> requests = m_kMock.requests();
    if (!c.reply) {
        EXPECT_TRUE(requests.empty());
    } else {
        // Guards the [0] below: with no request sent, indexing would be undefined.
        ASSERT_EQ(requests.size(), 1u);
        // The two requests name the code differently: "newcode" when binding, "code" when
        // unbinding. Only binding sends a number.
        const json expected = c.bind ? json{{"username", "u1"}, {"tel", c.number}, {"newcode", c.code},
                                            {"cpsId", "agent7"}, {"appid", "101"}}
                                     : json{{"code", c.code}, {"username", "u1"}, {"cpsId", "agent7"}, {"appid", "101"}};
        EXPECT_EQ(requests[0].fields, expected);
    }
    const std::vector<std::string> none;
    EXPECT_EQ(backs(), c.accepted ? std::vector<std::string>{c.bind ? "138****5678" : "back"} : none);
    EXPECT_EQ(covered(), !c.accepted);
    // A form that stays keeps its input; one that went is empty for the next time.
    EXPECT_EQ(m_kMain.run([&] { return form->codeF()->text(); }), c.accepted ? "" : c.code);
}

const PlatformMock::Reply kRefused = PlatformMock::coded({{"a", 0}, {"b", "验证码错误"}});
// "a" is the text "1" here and the number 1 in the mask test below; both count as acceptance.
const PlatformMock::Reply kPhoneAccepted = PlatformMock::coded({{"a", "1"}, {"b", "ok"}});

// The number cases sit on either side of the accepted 11 digits, with 10 and 12. A closed
// connection and a status 500 must show the same toast.
INSTANTIATE_TEST_SUITE_P(
    Forms, Submitting,
    ::testing::Values(
        Commit{"ShortNumber", true, "1380013567", "2468", std::nullopt, "请输入正确的手机号", false},
        Commit{"LongNumber", true, "138001356780", "2468", std::nullopt, "请输入正确的手机号", false},
        Commit{"BindNoCode", true, "13800135678", "", std::nullopt, "请输入验证码", false},
        Commit{"BindRefused", true, "13800135678", "2468", kRefused, "验证码错误", false},
        Commit{"BindUnreached", true, "13800135678", "2468", PlatformMock::closed(), "服务器错误", false},
        Commit{"BindAccepted", true, "13800135678", "2468", kPhoneAccepted, "", true},
        Commit{"UnbindNoCode", false, "", "", std::nullopt, "请输入验证码", false},
        Commit{"UnbindRefused", false, "", "1357", kRefused, "验证码错误", false},
        Commit{"UnbindUnreached", false, "", "1357", PlatformMock::raw(500, ""), "服务器错误", false},
        Commit{"UnbindAccepted", false, "", "1357", kPhoneAccepted, "", true}),
    [](const ::testing::TestParamInfo<Commit>& info) { return std::string(info.param.name); });

TEST_F(PhoneForms, CodeRequestsAndTheCountDown) {
    // Binding asks for the number as typed, even a short one; the button counts down.
    m_kMock.queue("Sdkhome/yzm", PlatformMock::plain({{"a", 1}}));
    auto form = bang();
    m_kMain.run([&] { form->numF()->setText("1380013567"); });
    tap("doSendCode");
    handleReplies();
    ASSERT_EQ(sent("Sdkhome/yzm").size(), 1u);
    EXPECT_EQ(sent("Sdkhome/yzm")[0].fields, (json{{"sj", "1380013567"}, {"username", ""}, {"type", "4"}}));
    // Title and enabled state are read in one main-thread run, so they belong to the same moment.
    const auto button = [&] {
        return m_kMain.run([&] { return std::make_pair(form->codeBtn()->currentTitle(), form->codeBtn()->isEnabled()); });
    };
    EXPECT_EQ(button(), std::make_pair(std::string("剩余30秒"), false));
    advance(10s);
    handleReplies();
    EXPECT_EQ(button(), std::make_pair(std::string("剩余20秒"), false));
    // 10 + 20 seconds use up the full 30, so the button is free again, under a title that offers
    // another try.
    advance(20s);
    handleReplies();
    EXPECT_EQ(button(), std::make_pair(std::string("重新获取"), true));
    // Takes the binding form away before the unbinding one goes up.
    m_kMain.run([&] { form->doClose(); });

    // Unbinding asks for the account's bound number; a refusal frees the button at once.
    m_kMock.queue("Sdkhome/yzm", PlatformMock::plain({{"a", 0}, {"b", "发送太频繁"}}));
    auto unbind = jie();
    tap("doGetCode");
    handleReplies();
    ASSERT_EQ(sent("Sdkhome/yzm").size(), 2u);
    EXPECT_EQ(sent("Sdkhome/yzm")[1].fields, (json{{"sj", ""}, {"username", "u1"}, {"type", "7"}}));
    // After a refusal the first title returns, not the one shown when a count-down has run out.
    EXPECT_EQ(m_kMain.run([&] { return unbind->codeBtn()->currentTitle(); }), "获取验证码");
    EXPECT_TRUE(m_kMain.run([&] { return unbind->codeBtn()->isEnabled(); }));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"验证码已发送", "发送太频繁"}));
}

TEST_F(PhoneForms, TheMaskIsOfTheNumberSentNotOfTheFieldLater) {
    omsa_test::LogCapture log;
    // The mock keeps this reply back until releaseHeld(), which opens a gap for editing the field.
    m_kMock.queue("Sdkhome/bdtel", PlatformMock::held(PlatformMock::coded({{"a", 1}})));
    auto form = bang();
    m_kMain.run([&] {
        form->numF()->setText("13800135678");
        form->codeF()->setText("902468");
    });
    tap("doCommit");
    // Without this wait the edit could overtake the request, and the test would no longer show
    // which number is masked.
    ASSERT_TRUE(m_kMock.waitForRequests(1));
    // Edited while the request is out: too short to cut at 7.
    m_kMain.run([&] { form->numF()->setText("12"); });
    m_kMock.releaseHeld();
    handleReplies();
    // Masking the edited field would have given "12****" instead.
    EXPECT_EQ(backs(), std::vector<std::string>{"138****5678"});
    EXPECT_FALSE(covered());
    EXPECT_FALSE(log.contains("13800135678"));
    EXPECT_FALSE(log.contains("902468"));
}

// Worked through: "13800135678" keeps "138", drops the four characters at index 3 to 6 and adds
// "5678". Seven characters leave nothing after the stars, and shorter numbers keep what they have
// before them.
TEST(PhoneMask, FirstThreeStarsThenFromIndexSeven) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"13800135678", "138****5678"}, {u"1234567", "123****"}, {u"12", "12****"}, {u"", "****"}};
    for (const auto& [number, masked] : cases) EXPECT_EQ(TCSuBangView::maskedNumber(number), masked);
}

TEST_F(PhoneForms, ClosingTakesTheCoverAndSendsNothing) {
    auto b = bang();
    m_kMain.run([&] { b->numF()->setText("13800135678"); b->codeF()->setText("1"); });
    tap("doClose");
    EXPECT_FALSE(covered());
    EXPECT_EQ(m_kMain.run([&] { return b->numF()->text() + b->codeF()->text(); }), "");
    jie();
    tap("doClose");
    EXPECT_FALSE(covered());
    const omsa_test::Watched rz = cover(m_kMain.run([] {
        auto f = TCSuRzView::ViewFromXib();
        f->setIsShowCover(true);
        return f;
    }));
    // Stays false: closing the real-name form must not run the block that a passed check runs.
    bool ran = false;
    m_kMain.run([&] { rz->setRzBlock([&ran] { ran = true; }); });
    tap("doClose");
    EXPECT_FALSE(covered());
    EXPECT_FALSE(m_kMain.run([&] { return ran; }));
    // Covers all three forms, since the mock's list spans the whole test.
    EXPECT_TRUE(m_kMock.requests().empty());
    EXPECT_TRUE(backs().empty());
}

TEST_F(PhoneForms, RealNameFormChecksVerifiesAndLeaves) {
    // Two replies on one path are used in the order queued: the first attempt is refused, the
    // second passes.
    m_kMock.queue("login/idcheck", PlatformMock::coded({{"z", 0}, {"b", "号码有误"}}));
    m_kMock.queue("login/idcheck", PlatformMock::coded({{"z", 1}, {"nrz", "1"}, {"frz", "0"}}));
    // Shared with the form, which writes the new status into it; the test reads it back at the
    // end.
    auto data = std::make_shared<LoginResult>();
    int runs = 0;
    const omsa_test::Watched form = cover(m_kMain.run([&] {
        auto f = TCSuRzView::ViewFromXib();
        f->setIsShowCover(true);
        f->setLoginData(data);
        f->setRzBlock([&runs] { ++runs; });
        return f;
    }));
    m_kMain.run([&] {
        // Its close button always hidden and bare; no details or gift buttons.
        EXPECT_TRUE(form->closeBtn()->isHidden());
        EXPECT_EQ(form->closeBtn()->borderWidth(), 0);
        EXPECT_EQ(m_pDriver->find("showDetail").refusal, oskit::ScreenDriver::Refusal::Missing);
        EXPECT_EQ(m_pDriver->find("doReceive").refusal, oskit::ScreenDriver::Refusal::Missing);
    });
    tap("doCommit");
    m_kMain.run([&] { form->nameF()->setText("张三"); });
    advance(3s);
    handleReplies();
    tap("doCommit");
    m_kMain.run([&] { form->codeF()->setText("110101199001011234"); });
    advance(3s);
    handleReplies();
    tap("doCommit");
    handleReplies();
    // The refusal leaves the form up with its input, so the next press sends the same data again
    // without retyping.
    EXPECT_TRUE(covered());
    advance(3s);
    handleReplies();
    tap("doCommit");
    handleReplies();
    // Four presses but three toasts: the accepted one shows none.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"请输入姓名", "请输入身份证号", "号码有误"}));
    EXPECT_EQ(m_kMain.run([&] { return runs; }), 1);
    EXPECT_FALSE(covered());
    // The stored status and the login data both take the "1" of "nrz", not the "0" of "frz".
    EXPECT_EQ(m_kMain.run([] { return ShareVale::sharedInstance().isRz(); }), std::optional<std::string>("1"));
    EXPECT_EQ(m_kMain.run([&] { return data->rzStatus; }), json("1"));
    EXPECT_EQ(sent("login/idcheck").at(1).fields["r"], "张三");
}

}  // namespace OMSA_UNITY_ID
