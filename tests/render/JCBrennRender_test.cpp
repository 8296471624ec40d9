#include "render/JCBrennRender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingDispatch.h"
#include "common/JCSystemConfig.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/text/JCFontInfo.h"
#include "render/gpu/JCResManager.h"
#include "render/text/JCTextManager.h"
#include "render/gpu/JCTexture.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCBrennRender;
using omsa::JCMemClass;
using omsa::test::putWords;
using omsa::test::RecordingDispatch;
using Log = std::vector<std::string>;

// A call that has not returned within this bound is taken as blocked.
template <class T>
bool stillBlocked(std::future<T>& f) {
    return f.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

// A renderer with a recording dispatcher in slot 1 and the script side's command buffer.
// The test body is the render thread; script-thread work runs on std::async threads.
class FrameDriver : public ::testing::Test {
protected:
    FrameDriver() : script(std::make_unique<JCMemClass>(256000, 59392)) {
        script->setAlign(true);
        render.getCmdDispathManager().pushCmdDispaths(1, std::make_unique<RecordingDispatch>(1, log));
    }

    // Script thread: one frame of notes, handed over.
    void handOver(std::initializer_list<int> notes) {
        for (int n : notes) putWords(*script, {1, 0, n});
        int groups = 0, vertices = 0, nodes = 0;
        render.setRenderData(script, groups, vertices, nodes);
    }

    int count() { return render.m_kRenderSemaphore.getDataNum(); }

    Log log;  // before the renderer, whose dispatcher writes to it
    JCBrennRender render;
    std::unique_ptr<JCMemClass> script;  // whichever buffer the script side holds
};

TEST_F(FrameDriver, BuffersChangePlacesAndFramesRunInOrder) {
    // 100 frames from a script thread; each frame's records arrive in the next render
    // frame, with the frame counter as the dispatch's frame argument.
    constexpr int kFrames = 100;
    auto scriptThread = std::async(std::launch::async, [&] {
        for (int f = 1; f <= kFrames; ++f) {
            const JCMemClass* filled = script.get();
            handOver({f, -f});
            // The buffer came back is another one, emptied by the render side.
            EXPECT_NE(script.get(), filled);
            EXPECT_EQ(script->m_nDataSize, 0u);
            EXPECT_EQ(script->m_nReadPos, 0u);
        }
    });
    // Each frame is drawn once it is there: a loaded machine may keep the script thread
    // from handing it over within one frame's wait.
    for (int f = 1; f <= kFrames; ++f) {
        render.m_kRenderSemaphore.waitUntilHasData();
        ASSERT_TRUE(render.renderFrame(0, false));
    }
    scriptThread.get();

    ASSERT_EQ(log.size(), 2u * kFrames);
    for (int f = 1; f <= kFrames; ++f) {
        const std::string at = " @" + std::to_string(f);
        EXPECT_EQ(log[2 * (f - 1)], "1:note " + std::to_string(f) + at);
        EXPECT_EQ(log[2 * (f - 1) + 1], "1:note " + std::to_string(-f) + at);
    }
    EXPECT_EQ(render.getFrameCount(), static_cast<uint64_t>(kFrames));
    EXPECT_EQ(count(), 0);
}

TEST_F(FrameDriver, AtMostOneFrameInFlight) {
    handOver({1});
    JCMemClass* first = render.getRenderCmdBuffer();
    auto second = std::async(std::launch::async, [&] { handOver({2}); });
    EXPECT_TRUE(stillBlocked(second));
    EXPECT_EQ(render.getRenderCmdBuffer(), first);  // not swapped while the frame waits

    EXPECT_TRUE(render.renderFrame(0, false));
    second.get();
    EXPECT_TRUE(render.renderFrame(0, false));
    EXPECT_EQ(log, (Log{"1:note 1 @1", "1:note 2 @2"}));
}

TEST_F(FrameDriver, NullBufferExchangesNothingButHandsOverAFrame) {
    JCMemClass* held = render.getRenderCmdBuffer();
    std::unique_ptr<JCMemClass> none;
    int groups = 0, vertices = 0, nodes = 0;
    render.setRenderData(none, groups, vertices, nodes);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(render.getRenderCmdBuffer(), held);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(render.renderFrame(0, false));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(render.getFrameCount(), 1u);
}

TEST_F(FrameDriver, InterruptFunctionsRunOnTheRenderThreadBeforeTheFrame) {
    const std::thread::id renderThread = std::this_thread::get_id();
    auto scriptThread = std::async(std::launch::async, [&] {
        Log ran;
        std::thread::id where[2];
        // Each function has run, on the render thread, when setInterruptFunc returns; the
        // script thread then reads what it wrote without a lock.
        render.setInterruptFunc([&] { ran.push_back("first"); where[0] = std::this_thread::get_id(); });
        EXPECT_EQ(ran, Log{"first"});
        render.setInterruptFunc([&] { ran.push_back("second"); where[1] = std::this_thread::get_id(); });
        EXPECT_EQ(ran, (Log{"first", "second"}));
        EXPECT_EQ(where[0], renderThread);
        EXPECT_EQ(where[1], renderThread);
        EXPECT_TRUE(log.empty());  // no frame drawn yet: read after the render side's hand-back
        handOver({5});
    });
    // The render frames serve both functions and then draw the frame handed over after
    // them. A frame's wait may end before the script thread has come that far (a loaded
    // machine): the next frame goes on serving it, as the display's next tick does.
    while (!render.renderFrame(0, false)) {
    }
    scriptThread.get();
    EXPECT_EQ(log, Log{"1:note 5 @1"});
    EXPECT_EQ(render.getFrameCount(), 1u);
}

TEST_F(FrameDriver, ExitReleasesTheScriptThreadAndDrawsNoMore) {
    handOver({1});
    JCMemClass* pending = render.getRenderCmdBuffer();
    const JCMemClass* mine = script.get();
    auto blocked = std::async(std::launch::async, [&] { handOver({2}); });
    EXPECT_TRUE(stillBlocked(blocked));

    omsa_test::LogCapture captured;
    render.willExit();
    blocked.get();
    EXPECT_TRUE(captured.contains("render will exit")) << captured.text();
    // The released hand-over exchanged nothing: the script keeps its buffer.
    EXPECT_EQ(script.get(), mine);
    EXPECT_EQ(render.getRenderCmdBuffer(), pending);

    EXPECT_FALSE(render.renderFrame(0, false));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(render.getFrameCount(), 0u);
    // No later hand-over or interrupt blocks either.
    handOver({3});
    render.setInterruptFunc([] { ADD_FAILURE() << "ran after exit"; });
}

TEST_F(FrameDriver, ExitEndsARenderFrameWaitingForTheScript) {
    auto waiting = std::async(std::launch::async, [&] { return render.renderFrame(0, false); });
    render.willExit();
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(render.getFrameCount(), 0u);
}

TEST_F(FrameDriver, ExitWhileAnInterruptRunsWaitsForItsEnd) {
    // The function uses the script thread's data; released by willExit, the script
    // thread must still not return before the function has finished with it.
    std::promise<void> running, finish;
    auto finishing = finish.get_future().share();
    auto scriptThread = std::async(std::launch::async, [&] {
        int answer = 0;
        render.setInterruptFunc([&] {
            running.set_value();
            finishing.wait();
            answer = 42;
        });
        return answer;
    });
    // The render frame starts once the function waits, so that its wait for a frame
    // cannot end before.
    auto renderThread = std::async(std::launch::async, [&] {
        render.m_kRenderSemaphore.waitUntilHasData();
        return render.renderFrame(0, false);
    });
    running.get_future().wait();
    render.willExit();
    EXPECT_TRUE(stillBlocked(scriptThread));
    finish.set_value();
    EXPECT_EQ(scriptThread.get(), 42);
    renderThread.get();
}

TEST_F(FrameDriver, NoFrameHandedOverEndsTheWaitWithoutDrawing) {
    // A script without a draw callback never hands over: the render thread must come back.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(render.renderFrame(0, false));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(JCBrennRender::kFrameWaitMs));
    EXPECT_EQ(render.getFrameCount(), 0u);
    EXPECT_EQ(count(), 0);

    // A frame handed over later is drawn by the next call.
    handOver({4});
    EXPECT_TRUE(render.renderFrame(0, false));
    EXPECT_EQ(log, Log{"1:note 4 @1"});
}

TEST_F(FrameDriver, ReloadPauseDoesNotWait) {
    render.m_bReloadPause = true;
    // Nothing handed over: the frame draws at once, touching neither buffer nor count.
    EXPECT_TRUE(render.renderFrame(0, false));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(log.empty());

    // A frame handed over is dispatched and the count returned to 0.
    handOver({6});
    EXPECT_TRUE(render.renderFrame(0, false));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(log, Log{"1:note 6 @2"});
    EXPECT_EQ(render.getRenderCmdBuffer()->m_nDataSize, 0u);
}

TEST_F(FrameDriver, StoppingServesAPendingInterruptInsteadOfDeadlocking) {
    // The stopping thread pauses the render side and renders while anything is pending,
    // then joins the script thread. A script thread blocked in setInterruptFunc must get
    // its function run; were the count merely reset, it would go on without its result.
    render.m_bReloadPause = true;
    bool ran = false;
    auto scriptThread = std::async(std::launch::async, [&] { render.setInterruptFunc([&] { ran = true; }); });
    render.m_kRenderSemaphore.waitUntilHasData();
    ASSERT_EQ(count(), 2);

    while (count() >= 1) render.renderFrame(0, false);
    scriptThread.get();
    EXPECT_TRUE(ran);
    EXPECT_EQ(count(), 0);
}

TEST(FrameLimiter, SleepsToTheIntervalByMode) {
    struct Case {
        int mode;
        int interval;
        double took;           // now - t0
        double sinceTouch;     // t0 - last touch
        int sleep;
    } cases[] = {
        {0, 31, 10.0, 1e9, 21},   // limited: sleeps the rest of the interval
        {0, 31, 40.0, 1e9, 0},    // a long frame does not sleep
        {0, 31, 30.4, 1e9, 0},    // less than a whole millisecond left
        {0, 31, 29.5, 1e9, 1},    // truncated to whole milliseconds
        {1, 31, 10.0, 1e9, 0},    // mode 1 never sleeps
        {7, 31, 10.0, 1e9, 0},    // nor does any other mode
        {2, 32, 5.0, 1999.0, 0},  // within the touch window: no sleep
        {2, 32, 5.0, 2000.0, 27}, // after it: as mode 0
        {0, -5, 1.0, 0.0, 0},     // a negative interval never sleeps
    };
    const double t0 = 100000.0;
    for (const Case& c : cases) {
        EXPECT_EQ(JCBrennRender::frameLimitSleepMs(c.mode, 2000.0, c.interval, t0, t0 - c.sinceTouch,
                                                   t0 + c.took),
                  c.sleep)
            << "mode " << c.mode << " interval " << c.interval << " took " << c.took;
    }
}

TEST(JCBrennRenderResources, TheResourceManagerTakesTheConfiguredTextureLimit) {
    const int saved = omsa::g_kSystemConfig.m_nMaxTextureMemSize;
    omsa::g_kSystemConfig.m_nMaxTextureMemSize = 12345;
    {
        JCBrennRender render;
        ASSERT_NE(render.getResManager(), nullptr);
        EXPECT_EQ(render.getResManager()->getMemLimit(), 12345);
        EXPECT_EQ(render.getResManager()->getUsedSize(), 0u);
    }
    omsa::g_kSystemConfig.m_nMaxTextureMemSize = saved;
}

TEST(JCBrennRenderResources, AtlasPagesFollowTheConfigurationAndTextUsesThem) {
    const int savedWidth = omsa::g_kSystemConfig.m_nAtlasWidth;
    const int savedNum = omsa::g_kSystemConfig.m_nAtlasNum;
    omsa::g_kSystemConfig.m_nAtlasWidth = 512;
    omsa::g_kSystemConfig.m_nAtlasNum = 3;
    {
        JCBrennRender render;
        omsa::JCAtlasManager* atlases = render.getAtlasManager();
        ASSERT_NE(atlases, nullptr);
        EXPECT_EQ(atlases->getPageCount(), 3);
        EXPECT_EQ(atlases->getAtlasNum(), 3);
        EXPECT_EQ(atlases->getPage(0)->getTexture()->getWidth(), 512);
        EXPECT_EQ(atlases->getPage(0)->getTexture()->getHeight(), omsa::g_kSystemConfig.m_nAtlasHeight);

        // The text manager draws with the renderer's font renderer: no error, a word.
        omsa_test::LogCapture log;
        omsa::JCFontInfo font;
        ASSERT_NE(render.getTextManager()->getWordRes(&font, 0, "a", 1.f, 1.f), nullptr);
        EXPECT_EQ(log.count("m_pFreeTypeRender == NULL"), 0u);
        EXPECT_NE(render.getTextMemoryCanvas(), nullptr);
    }
    omsa::g_kSystemConfig.m_nAtlasWidth = savedWidth;
    omsa::g_kSystemConfig.m_nAtlasNum = savedNum;
}

}  // namespace OMSA_UNITY_ID
