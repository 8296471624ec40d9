// The script thread and its frame loop, on a whole engine: what a generation runs at its
// start, the frame update, the hand-over of the frame's commands to the render side, the
// shared command area and the end of a generation.
#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <initializer_list>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"
#include "render/RecordingDispatch.h"
#include "render/hud/JCPerfHUD.h"
#include "render/hud/PerfData.h"
#include "render/hud/perfBarData.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCMeasureTextManager.h"
#include "support/RecordLog.h"

namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

// The value of a global of the current script context.
JSValueRef global(const char* name) {
    JSContextRef ctx = omsa::__TlsData::GetCurContext();
    omsa::JSStringHolder key(name);
    return JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), key.get(), nullptr);
}

// Drops the frame argument of a recorded note ("1:note 7 @12" -> "1:note 7").
std::string withoutFrame(const std::string& entry) { return entry.substr(0, entry.find(" @")); }

TEST_F(EngineTest, AGenerationRunsThePreludeThenTheStartScriptInStrictModeOverWindow) {
    startEngine("frameloop");
    EXPECT_EQ(eval("window.order.join()"), "runtimeInit,apploader");
    EXPECT_EQ(eval("window.preludeSawExePath"), "true");
    EXPECT_EQ(eval("JSON.stringify(window.start)"), R"({"strict":true,"windowIsGlobal":true,"hasBrenn":true})");
    // The global gc is there and cannot be deleted.
    EXPECT_EQ(eval("typeof gc + ',' + (delete globalThis.gc) + ',' + typeof gc"), "function,false,function");
}

TEST_F(EngineTest, EachTickDrawsThenCallsTheFrameCallbackWithBrennAsThis) {
    startEngine("frameloop");
    ASSERT_TRUE(evalUntil("window.frames >= 5"));
    EXPECT_EQ(eval("window.drawsAtLastFrame === window.frames"), "true");
    EXPECT_EQ(eval("window.drawThisIsBrenn && window.frameThisIsBrenn"), "true");
    // The draw callback gets the frame time, a clock in milliseconds.
    EXPECT_EQ(eval("window.drawTimes.every(function (t, i, a) { return i === 0 || t >= a[i - 1]; })"), "true");
    // Every draw handed a frame over, which the render side drew.
    uint64_t drawn = 0;
    onMain([&] { drawn = render()->getFrameCount(); });
    EXPECT_GE(drawn, 4u);
}

// The frames feed the performance display: the script's draw times (series 2), the
// render side's frame and render times (0 and 1) and, once the bars are shown, the
// render side's bars 4 and 6; bars 3 and 5 are only registered.
TEST_F(EngineTest, FramesFeedThePerformanceSeries) {
    startEngine("frameloop");
    eval("brennConfig.showInternalPerfBar(1, 0)");
    const int from = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(from + 5)));
    auto samples = [](int id) {
        return static_cast<omsa::PerfData*>(omsa::JCPerfHUD::getData(id))->getSamples().size();
    };
    auto records = [](int id) {
        return static_cast<omsa::perfBarData*>(omsa::JCPerfHUD::getData(id))->getSamples().size();
    };
    onMain([&] {
        EXPECT_GE(samples(0), 4u);
        EXPECT_GE(samples(1), 4u);
        EXPECT_GE(samples(2), 4u);
        EXPECT_GE(records(4), 3u);
        EXPECT_GE(records(6), 3u);
        EXPECT_EQ(records(3), 0u);
        EXPECT_EQ(records(5), 0u);
        EXPECT_GT(omsa::JCPerfHUD::m_tmVSYNC.load(), 0.0);
    });
    eval("brennConfig.showInternalPerfBar(0, 0)");
}

TEST_F(EngineTest, WithoutADrawCallbackNoFrameIsHandedOverAndTheRenderSideGoesOn) {
    startEngine("nodraw");
    ASSERT_TRUE(evalUntil("window.frames >= 10"));
    uint64_t drawn = 1;
    int count = -1;
    onMain([&] {
        drawn = render()->getFrameCount();
        count = render()->m_kRenderSemaphore.getDataNum();
    });
    EXPECT_EQ(drawn, 0u);
    EXPECT_EQ(count, 0);
}

TEST_F(EngineTest, ACanvasSizeChangeWithoutAResizeCallbackClearsTheFlag) {
    startEngine("nodraw");
    omsa::g_bGLCanvasSizeChanged = true;
    ASSERT_TRUE(evalUntil("window.frames >= 3"));
    const int before = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames > " + std::to_string(before)));
    EXPECT_FALSE(omsa::g_bGLCanvasSizeChanged.load());
}

// What the recorders of a command stream test logged, written on the render thread as
// each record is dispatched; the test reads it and waits for a record under the lock.
struct DispatchLog {
    std::mutex lock;
    std::condition_variable grew;
    Log entries;  // guarded by lock

    // The entries, frame arguments dropped.
    Log all() {
        std::lock_guard<std::mutex> hold(lock);
        Log copy = entries;
        for (auto& entry : copy) entry = withoutFrame(entry);
        return copy;
    }
    size_t size() {
        std::lock_guard<std::mutex> hold(lock);
        return entries.size();
    }
    // Waits until the render side has dispatched `entry` (frame argument dropped) as the
    // entry at `from` or later.
    bool waitFor(const std::string& entry, size_t from = 0) {
        std::unique_lock<std::mutex> hold(lock);
        return grew.wait_for(hold, omsa_test::kGiveUp, [&] {
            for (size_t i = from; i < entries.size(); ++i) {
                if (withoutFrame(entries[i]) == entry) return true;
            }
            return false;
        });
    }
};

// A recorder that logs into a DispatchLog's entries under its lock and wakes its waits.
template <class Recorder>
class Dispatched final : public Recorder {
public:
    template <class... Args>
    explicit Dispatched(DispatchLog& log, Args&&... args) : Recorder(std::forward<Args>(args)...), m_kLog(log) {}
    bool dispatchRenderCmd(omsa::JCMemClass& s, int frame) override {
        DispatchLog& log = m_kLog;  // a record may delete this recorder
        bool more = false;
        {
            std::lock_guard<std::mutex> hold(log.lock);
            more = Recorder::dispatchRenderCmd(s, frame);
        }
        log.grew.notify_all();
        return more;
    }

private:
    DispatchLog& m_kLog;
};

// The script's records reach the render side with the frame handed over after them; a
// test waits for the record itself (or, to see that nothing went over, for a record
// written after), never for a number of frames.
class CommandStreamTest : public EngineTest {
protected:
    // Records what the render side dispatches: slot 0 the public records (a generation
    // starts with command 0), slot 1 notes.
    void recordDispatch() {
        onMain([this] {
            auto& table = render()->getCmdDispathManager();
            table.pushCmdDispaths(0, std::make_unique<Dispatched<omsa_test::RecordLog>>(m_kLog, m_kLog.entries));
            table.pushCmdDispaths(
                1, std::make_unique<Dispatched<omsa::test::RecordingDispatch>>(m_kLog, 1, m_kLog.entries));
        });
    }

    // Binds the script's global `name` as the shared command area; the runtime's view
    // of the area afterwards.
    std::pair<const char*, int> bindArea(const char* name) {
        return onScript<std::pair<const char*, int>>([name, rt = runtime()] {
            rt->setCmdBuffer(global(name));
            return std::make_pair(rt->sharedAreas().cmd, rt->sharedAreas().cmdSize);
        });
    }

    // Waits until a frame update has run, flushing the area bound now, and the test's
    // next post to the script thread comes after it.
    void oneMoreDraw() {
        const int draws = std::stoi(eval("window.draws"));
        ASSERT_TRUE(evalUntil("window.draws > " + std::to_string(draws)));
    }

    DispatchLog m_kLog;
};

TEST_F(CommandStreamTest, EveryGenerationBeginsWithTheStartRecord) {
    startEngine("frameloop");
    recordDispatch();
    // Past the first generation's start record: a record of its own has gone over after it.
    eval("window.bf = new ArrayBuffer(64); new Int32Array(bf).set([16, 1, 0, 1]);");
    bindArea("bf");
    ASSERT_TRUE(m_kLog.waitFor("1:note 1"));
    for (int generation = 0; generation < 2; ++generation) {
        const size_t before = m_kLog.size();
        reload();
        ASSERT_TRUE(m_kLog.waitFor("0:0", before)) << generation;
    }
    // The frames of these scripts carry no commands of their own.
    const Log seen = m_kLog.all();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()), (Log{"0:0", "0:0"}));
}

TEST_F(CommandStreamTest, TheScriptsCommandsFollowTheStartRecordInItsFrame) {
    startEngine("frameloop");
    recordDispatch();
    const size_t before = m_kLog.size();
    reload();
    // One record [1][0][77] written by the script into its shared area.
    eval("window.bf = new ArrayBuffer(64); (function (v) { v[0] = 16; v[1] = 1; v[2] = 0; v[3] = 77; })(new Int32Array(bf));");
    EXPECT_EQ(bindArea("bf").second, 64);
    ASSERT_TRUE(evalUntil("new Int32Array(window.bf)[0] === 4"));  // flushed: rewound to empty
    ASSERT_TRUE(m_kLog.waitFor("1:note 77", before));
    const Log seen = m_kLog.all();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()), (Log{"0:0", "1:note 77"}));
}

TEST_F(CommandStreamTest, AFillPositionBeyondTheAreaOrATinyAreaAppendsNothing) {
    startEngine("frameloop");
    recordDispatch();
    omsa_test::LogCapture captured;
    eval("window.bad = new ArrayBuffer(16); (function (v) { v[0] = 1000; v[1] = 1; v[2] = 0; v[3] = 5; })(new Int32Array(bad));");
    bindArea("bad");
    ASSERT_TRUE(evalUntil("new Int32Array(window.bad)[0] === 4"));
    EXPECT_TRUE(captured.contains(
        "JCScriptRuntime::flushSharedCmdBuffer the command area's length 1000 is beyond its size 16"))
        << captured.text();

    eval("window.tiny = new ArrayBuffer(2);");
    EXPECT_EQ(bindArea("tiny").second, 2);
    ASSERT_NO_FATAL_FAILURE(oneMoreDraw());
    // A record through an area of the right size goes over after whatever the two sent.
    eval("window.bf = new ArrayBuffer(64); new Int32Array(bf).set([16, 1, 0, 6]);");
    bindArea("bf");
    ASSERT_TRUE(m_kLog.waitFor("1:note 6"));
    for (const auto& entry : m_kLog.all()) {
        if (entry != "1:note 6") {
            EXPECT_EQ(entry.rfind("1:", 0), std::string::npos) << entry;
        }
    }
}

TEST_F(CommandStreamTest, ARefusedValueKeepsTheAreaBoundBefore) {
    startEngine("frameloop");
    recordDispatch();
    eval("window.bf = new ArrayBuffer(64);");
    const auto bound = bindArea("bf");
    omsa_test::LogCapture captured;
    eval("window.notABuffer = 'text';");
    const auto after = bindArea("notABuffer");
    EXPECT_TRUE(captured.contains("JCScriptRuntime::setCmdBuffer param is not an ArrayBuffer!")) << captured.text();
    EXPECT_EQ(after, bound);
    eval("(function (v) { v[0] = 16; v[1] = 1; v[2] = 0; v[3] = 9; })(new Int32Array(window.bf));");
    ASSERT_TRUE(evalUntil("new Int32Array(window.bf)[0] === 4"));
    EXPECT_TRUE(m_kLog.waitFor("1:note 9"));
}

// The areas are used through the pointer taken when they are named: a buffer whose length
// can change under it is refused for either area, and the area named before stays.
TEST_F(CommandStreamTest, ABufferWhoseLengthCanChangeIsRefusedForEitherArea) {
    startEngine("frameloop");
    recordDispatch();
    eval("window.bf = new ArrayBuffer(64); window.data = new Float32Array(10); brenn.setBuffer(window.data);");
    const auto bound = bindArea("bf");
    // The engine hands out no bytes of WebAssembly memory itself: such a buffer is no
    // buffer to it, and a view of one is refused as the others are.
    const char* const kinds[][2] = {
        {"new ArrayBuffer(64, {maxByteLength: 128})", " refused a buffer that is resizable"},
        {"new Int32Array(new ArrayBuffer(64, {maxByteLength: 128}), 4)", " refused a buffer that is resizable"},
        {"new Int32Array(new WebAssembly.Memory({initial: 1, maximum: 2}).buffer)",
         " refused a buffer that is WebAssembly memory"},
        {"new WebAssembly.Memory({initial: 1, maximum: 2, shared: true}).buffer", " param is not an ArrayBuffer!"},
    };
    for (const auto& [make, line] : kinds) {
        omsa_test::LogCapture captured;
        eval(std::string("window.kept = ") + make + "; brenn.setBuffer(window.kept);");
        EXPECT_EQ(bindArea("kept"), bound) << make;
        for (const char* call : {"setCmdBuffer", "setBuffer"}) {
            EXPECT_TRUE(captured.contains(std::string("JCScriptRuntime::") + call + line)) << make << "\n"
                                                                                            << captured.text();
        }
        EXPECT_TRUE(onScript<bool>([rt = runtime()] { return rt->sharedAreas().dataSize == 40; })) << make;
    }
    // A script that replaces the getter of `resizable` does not get around the check.
    omsa_test::LogCapture captured;
    eval("Object.defineProperty(ArrayBuffer.prototype, 'resizable', {get: function () { return false; }});"
         "window.kept = new ArrayBuffer(64, {maxByteLength: 128});");
    EXPECT_EQ(bindArea("kept"), bound);
    EXPECT_TRUE(captured.contains("refused a buffer that is resizable")) << captured.text();
    // The area bound before still carries the records.
    eval("(function (v) { v[0] = 16; v[1] = 1; v[2] = 0; v[3] = 3; })(new Int32Array(window.bf));");
    ASSERT_TRUE(evalUntil("new Int32Array(window.bf)[0] === 4"));
    EXPECT_TRUE(m_kLog.waitFor("1:note 3"));
}

TEST_F(CommandStreamTest, WithoutTheTypedArrayInterfaceTheAreaIsCopiedAndTheScriptRewindsIt) {
    m_fOSVersion = 9.3f;
    startEngine("frameloop");
    recordDispatch();
    eval("window.bf = new Int32Array(16); bf[0] = 16; bf[1] = 1; bf[2] = 0; bf[3] = 55;"
         "brenn.bf = { initPos: function (n) { window.bf[0] = n; window.rewound = (window.rewound | 0) + 1; } };");
    EXPECT_EQ(bindArea("bf").second, omsa::JCScriptRuntime::kSharedCmdBufferSize);
    ASSERT_TRUE(evalUntil("window.rewound === 1 && window.bf[0] === 4"));
    ASSERT_NO_FATAL_FAILURE(oneMoreDraw());
    // The record went over once: the flushes until the next record found the area empty.
    eval("bf[0] = 16; bf[3] = 56;");
    ASSERT_TRUE(m_kLog.waitFor("1:note 56"));
    const Log seen = m_kLog.all();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "1:note 55"), 1);
    EXPECT_EQ(eval("window.rewound"), "2");
}

TEST_F(CommandStreamTest, NothingOfAFinishedGenerationSurvivesAReload) {
    startEngine("frameloop");
    ASSERT_TRUE(evalUntil("window.frames >= 1"));
    eval("window.bf = new ArrayBuffer(64);");
    ASSERT_NE(bindArea("bf").first, nullptr);
    // Between the end of one generation and the start scripts of the next, every handle
    // is empty, its owner (the finished generation's "brenn") forgotten, and no pointer
    // into the finished generation's buffers is left.
    std::vector<std::string> leftovers;
    omsa::JCScriptRuntime* rt = runtime();
    rt->scriptThread().once(omsa::JCWorkerThread::EVENT_THREAD_EXIT, [&](auto) {
        for (auto* handle :
             {&rt->handle(omsa::JCScriptRuntime::Handle::OnFrame), &rt->handle(omsa::JCScriptRuntime::Handle::OnDraw),
              &rt->handle(omsa::JCScriptRuntime::Handle::OnResize),
              &rt->handle(omsa::JCScriptRuntime::Handle::CmdBuffer)}) {
            if (handle->getFunction() != nullptr || handle->getOwner() != nullptr) leftovers.push_back("handle");
        }
        if (rt->sharedAreas().cmd != nullptr || rt->sharedAreas().data != nullptr) leftovers.push_back("area");
    });
    reload();
    EXPECT_TRUE(leftovers.empty());
    // The new generation starts afresh and stores its own callbacks.
    EXPECT_EQ(eval("window.order.join()"), "runtimeInit,apploader");
    ASSERT_TRUE(evalUntil("window.frames >= 2"));
}

TEST_F(EngineTest, EveryGenerationTakesItsImageIdsFromZero) {
    startEngine("frameloop");
    auto twoIds = [this] {
        return onScript<std::vector<int>>([] {
            omsa::JCImageManager* images = omsa::JCBrenn::s_pBrennRender->getImageManager();
            return std::vector<int>{images->getImageID(), images->getImageID()};
        });
    };
    EXPECT_EQ(twoIds(), (std::vector<int>{0, 1}));
    reload();
    EXPECT_EQ(twoIds(), (std::vector<int>{0, 1}));
}

// The script thread of every generation, and only it, reaches the engine's runtime as its own.
TEST_F(EngineTest, OnlyTheScriptThreadTakesTheRuntimeAsItsOwn) {
    startEngine("frameloop");
    auto seen = [this] {
        omsa::JCScriptRuntime* onMainThread = reinterpret_cast<omsa::JCScriptRuntime*>(1);
        onMain([&] { onMainThread = omsa::JCScriptRuntime::current(); });
        return std::vector<omsa::JCScriptRuntime*>{
            onScript<omsa::JCScriptRuntime*>([] { return omsa::JCScriptRuntime::current(); }), onMainThread,
            omsa::JCScriptRuntime::current()};
    };
    EXPECT_EQ(seen(), (std::vector<omsa::JCScriptRuntime*>{runtime(), nullptr, nullptr}));
    reload();
    EXPECT_EQ(seen(), (std::vector<omsa::JCScriptRuntime*>{runtime(), nullptr, nullptr}));
}

TEST_F(EngineTest, StoppingServesAnInterruptFunctionRequestedByTheLastTick) {
    startEngine("frameloop");
    std::latch entered(1), go(1);
    std::thread::id ranOn;
    runtime()->scriptThread().post([&entered, &go, &ranOn] {
        entered.count_down();
        go.wait();
        omsa::JCBrenn::s_pBrennRender->setInterruptFunc([&ranOn] { ranOn = std::this_thread::get_id(); });
    });
    entered.wait();
    std::thread::id mainId;
    onMain([&] {
        mainId = std::this_thread::get_id();
        CToObjectCRunStopJSLoop();
        go.count_down();
        runtime()->stop();  // the script thread waits in setInterruptFunc meanwhile
    });
    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(runtime()->getThreadState(), omsa::JCScriptRuntime::THREAD_STOPPED);
}

TEST_F(EngineTest, StartStopAndReloadWriteTheirLogLines) {
    startEngine("frameloop");
    ASSERT_TRUE(evalUntil("window.frames >= 1"));
    reload();
    const std::string err = engineLog().text();
    // Finds each line in order, from `at` on; the offset of the last one found.
    auto inOrder = [&err](size_t at, std::initializer_list<const char*> lines) {
        size_t found = std::string::npos;
        for (const char* line : lines) {
            found = err.find(std::string(line) + "\n", at);
            EXPECT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << err;
            if (found == std::string::npos) return found;
            at = found + 1;
        }
        return found;
    };
    // The main thread's lines, in this order.
    const size_t started = inOrder(0, {"Start js scripts/apploader.js", "js thread started.", "frameloop started"});
    ASSERT_NE(started, std::string::npos);
    const size_t stopEnd = inOrder(started, {"JCBrenn::reload start...", "Stop js start...", "Stop js end.",
                                             "Start js scripts/apploader.js"});
    ASSERT_NE(stopEnd, std::string::npos);
    // The old script thread ends by itself once the stop flag is up, which the reload's
    // caller raises before the reload logs anything: its exit line may come before any of
    // the reload's lines, but always before the join that ends the stop.
    const size_t exiting = err.find("js thread exiting...\n", started);
    ASSERT_NE(exiting, std::string::npos) << err;
    EXPECT_LT(exiting, err.find("Stop js end.\n", started)) << err;
    // The new thread's start and the end of the reload may come either way.
    EXPECT_NE(err.find("JCBrenn::reload end.\n", stopEnd), std::string::npos) << err;
    EXPECT_NE(err.find("js thread started.\n", stopEnd), std::string::npos) << err;
}

TEST_F(EngineTest, MeasuredSizesAreForgottenWhenTheScriptThreadEnds) {
    startEngine("frameloop");
    ASSERT_TRUE(runtime()->freeTypeRender()->initDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // Measures on the script thread with the runtime's fonts and measuring manager, the
    // texts within one generation of the faces: the render side's start of the script run
    // (which forgets the custom faces) may come at any time, and a measure it came between
    // is taken again. The manager's sizes of the new generation were measured by the texts
    // after the change (the wide characters' shared one by the first text past it): they
    // are forgotten too, so that the first text gives them again.
    using Size = std::pair<int, int>;
    auto measure = [this](std::vector<const char*> texts) {
        return onScript<std::vector<Size>>([texts, rt = runtime()] {
            const omsa::JCFontInfo* font = rt->fontManager().getFontInfoFromText("16px Arial");
            std::vector<Size> sizes;
            for (bool first = true;; first = false) {
                if (!first) rt->measureTextManager().clearAll();
                const uint32_t generation = rt->freeTypeRender()->faceGeneration();
                sizes.clear();
                for (const char* text : texts) {
                    int width = 0, height = 0;
                    rt->measureTextManager().measureText(font, text, width, height);
                    sizes.emplace_back(width, height);
                }
                if (rt->freeTypeRender()->faceGeneration() == generation) return sizes;
            }
        });
    };
    // Within a generation every character outside ASCII has the size of the first one.
    const std::vector<Size> sizes = measure({"\u00ed", "\u0416"});
    ASSERT_GT(sizes[0].first, 0);
    EXPECT_EQ(sizes[1], sizes[0]);
    reload();
    EXPECT_NE(measure({"\u0416"})[0], sizes[0]);
}

}  // namespace OMSA_UNITY_ID
