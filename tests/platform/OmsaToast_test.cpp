// Toasts: their box from the measured text, their place near the bottom of the screen,
// their time on screen (counted on the main loop's clock, which the test moves), and
// their early end when tapped or when the device turns. The main thread's loop runs on
// a clock that only the test moves.
#include "platform/OmsaToast.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Label.h"
#include "oskit/RunLoop.h"
#include "platform/CToObjectC.h"
#include "platform/brennRuntime.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/NothingLeftBehind.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using namespace std::chrono_literals;

// A clock that moves only when the test moves it; a loop waiting for a later timer
// sleeps until then.
class ManualClock final : public oskit::Clock {
public:
    time_point now() const override { return time_point(duration(m_nNow.load())); }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, time_point deadline) override {
        m_pLoopLock.store(lock.mutex());
        m_pLoopWake.store(&cv);
        if (now() < deadline) cv.wait(lock);
    }
    // Under the waiting loop's lock, so that the loop either sees the new time before it
    // waits or is woken by it.
    void advance(duration d) {
        std::mutex* lock = m_pLoopLock.load();
        if (lock == nullptr) {
            m_nNow.fetch_add(d.count());
            return;
        }
        {
            std::lock_guard<std::mutex> hold(*lock);
            m_nNow.fetch_add(d.count());
        }
        m_pLoopWake.load()->notify_all();
    }

private:
    std::atomic<duration::rep> m_nNow{0};
    std::atomic<std::mutex*> m_pLoopLock{nullptr};
    std::atomic<std::condition_variable*> m_pLoopWake{nullptr};
};

// The main thread runs its loop on the manual clock; the test hands it work.
class ToastTest : public testing::Test {
protected:
    void SetUp() override {
        oskit::RunLoop::setMain(m_main);
        m_mainThread = std::thread([this] { m_main->run(); });
        onMain([this] {
            m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 1024, 768}, 3);
        });
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(m_dir / "events.jsonl", error)) << error;
    }
    void TearDown() override {
        oskit::EventLog::shared().close();
        // Time enough for every toast's timer, so that none is left behind.
        advance(10s);
        onMain([this] {
            m_host.reset();
            oskit::Device::current().setOrientation(0);
        });
        m_main->stop();
        m_mainThread.join();
        oskit::RunLoop::setMain(nullptr);
    }
    // Runs fn on the main thread after what is due there, and waits for it.
    template <class Fn>
    void onMain(Fn fn) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        m_main->post([&fn, done] {
            fn();
            done->set_value();
        });
        ASSERT_EQ(finished.wait_for(omsa_test::kGiveUp), std::future_status::ready);
    }
    // Moves the clock on; what has come due runs.
    void advance(oskit::Clock::duration d) {
        m_clock->advance(d);
        onMain([] {});
    }
    // The toast events written so far, each with its text.
    std::vector<std::string> events() {
        std::vector<std::string> kinds;
        std::ifstream in(m_dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["event"] != "toast" && e["event"] != "toast-hide") continue;
            kinds.push_back(e["event"].get<std::string>() + " " + e["text"].get<std::string>());
        }
        return kinds;
    }
    // Shown and not yet gone. (The host has no GL view here; on one, the box sits on it.)
    // The test holds its toasts weakly: what keeps one on screen is the toast's own doing.
    static bool onScreen(const std::weak_ptr<OmsaToast>& weak) {
        const std::shared_ptr<OmsaToast> toast = weak.lock();
        if (!toast) return false;
        const auto shown = OmsaToast::shownToasts();
        return toast->m_pContentView->alpha() == 1 && std::find(shown.begin(), shown.end(), toast) != shown.end();
    }
    std::weak_ptr<OmsaToast> show(const std::string& text) {
        std::weak_ptr<OmsaToast> toast;
        onMain([&] { toast = OmsaToast::showWithText(text); });
        return toast;
    }
    bool shown(const std::weak_ptr<OmsaToast>& toast) {
        bool on = false;
        onMain([&] { on = onScreen(toast); });
        return on;
    }
    size_t shownCount() {
        size_t n = 0;
        onMain([&] { n = OmsaToast::shownToasts().size(); });
        return n;
    }

    omsa_test::NothingLeftBehind m_kNothingLeftBehind;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create(m_clock);
    std::thread m_mainThread;
    std::unique_ptr<brennRuntime> m_host;
    omsa_test::TempDir m_dir;
};

TEST_F(ToastTest, TheBoxFitsTheTextAndSitsNearTheBottomOfTheScreen) {
    const std::string text = "A toast says something short, and a longer one wraps within its measure of 320 points";
    const std::weak_ptr<OmsaToast> weak = show(text);
    const oskit::Size measured = oskit::Label::boundingSize(text, {16, true}, 320);
    ASSERT_GT(measured.height, 20) << "two lines at least";
    onMain([&] {
        const std::shared_ptr<OmsaToast> toast = weak.lock();
        ASSERT_TRUE(toast);
        const oskit::Rect frame = toast->m_pContentView->frame();
        EXPECT_EQ(frame.width, measured.width + 12);
        EXPECT_EQ(frame.height, measured.height + 12);
        EXPECT_EQ(toast->m_pContentView->center(), (oskit::Point{512, 768 - 80}));
        EXPECT_EQ(toast->m_pLabel->frame(), (oskit::Rect{0, 0, frame.width, frame.height}));
        EXPECT_EQ(toast->m_pLabel->text(), text);
        EXPECT_EQ(toast->m_nDuration, 2.0);
    });
    EXPECT_TRUE(shown(weak));
}

// The main thread lays out a toast's text through the font: a text of megabytes is cut to
// the bound first, with a line saying so, and the toast shows that.
TEST_F(ToastTest, ALongTextIsCutBeforeItIsLaidOut) {
    omsa_test::LogCapture captured;
    const std::string kept(OmsaToast::kMaxTextBytes - 2, 'w');
    const std::weak_ptr<OmsaToast> weak = show(kept + "\xE6\xA0\x87" + std::string(8 << 20, 'x'));
    onMain([&] {
        const std::shared_ptr<OmsaToast> toast = weak.lock();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->m_pLabel->text(), kept);
    });
    EXPECT_TRUE(captured.contains("OmsaToast: a text of 8389633 bytes is cut to its first 1022")) << captured.text();
    EXPECT_EQ(events(), (std::vector<std::string>{"toast " + kept}));
}

TEST_F(ToastTest, AToastGoesAfterTwoSecondsOrAtOnceWhenTappedOrTheDeviceTurns) {
    auto timed = show("timed");
    auto tapped = show("tapped");
    EXPECT_EQ(shownCount(), 2u);

    // A finger goes down on the second: it goes, the first stays.
    onMain([&] {
        auto finger = std::make_shared<oskit::Touch>(512, 688);
        oskit::TouchEvent event;
        event.allTouches = {finger};
        tapped.lock()->m_pContentView->touchesBegan({finger}, event);
    });
    EXPECT_FALSE(shown(tapped));
    EXPECT_TRUE(shown(timed));

    advance(500ms);
    auto turned = show("turned");
    advance(1499ms);
    EXPECT_TRUE(shown(timed));
    advance(1ms);
    EXPECT_FALSE(shown(timed)) << "two seconds are up";
    advance(300ms);  // its fade-out ends
    EXPECT_TRUE(shown(turned)) << "shown half a second later, it has half a second left";

    // The device turns: every toast on screen goes at once, once faded out.
    auto last = show("last");
    onMain([] { oskit::Device::current().setOrientation(3); });
    EXPECT_FALSE(shown(turned));
    EXPECT_FALSE(shown(last));
    advance(300ms);
    EXPECT_EQ(shownCount(), 0u);
    EXPECT_EQ(events(), (std::vector<std::string>{"toast timed", "toast tapped", "toast-hide tapped", "toast turned",
                                                  "toast-hide timed", "toast last", "toast-hide turned",
                                                  "toast-hide last"}));
    // Once their timers are done too, nothing keeps them.
    advance(2s);
    for (const auto& toast : {timed, tapped, turned, last}) EXPECT_TRUE(toast.expired());
}

TEST_F(ToastTest, ACallOffTheMainThreadIsCarriedThere) {
    // The test thread is not the main thread: the toast is posted there.
    CToObjectCShowToast("from afar");
    EXPECT_EQ(shownCount(), 1u);
    onMain([] {
        // On the main thread it shows at once.
        CToObjectCShowToast("here");
        ASSERT_EQ(OmsaToast::shownToasts().size(), 2u);
        EXPECT_EQ(OmsaToast::shownToasts().front()->m_sText, "from afar");
    });
}

TEST_F(ToastTest, AScriptReachesTheToastByItsClassName) {
    onMain([this] { m_host->callMethod(-1, "OmsaToast", "showWithText:", "[\"by name\"]"); });
    onMain([] {
        ASSERT_EQ(OmsaToast::shownToasts().size(), 1u);
        EXPECT_EQ(OmsaToast::shownToasts().front()->m_sText, "by name");
    });
}

}  // namespace OMSA_UNITY_ID
