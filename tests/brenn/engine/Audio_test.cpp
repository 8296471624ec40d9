// "BrennAudio" and the audio manager's sound effects on a whole engine: files served over
// loopback HTTP, clips decoded and cached, sound effects played on OpenAL Soft's null
// device (real time: clips are a tenth of a second), music handed to the host's player,
// and the frame's end polling and collection.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "brenn/JSWrapper/OmsaWrap/JSAudio.h"
#include "brenn/audio/JCAudioInterface.h"
#include "brenn/audio/JCAudioManager.h"
#include "brenn/audio/JCWaveInfo.h"
#include "common/JCBuffer.h"
#include "common/JCFileResManager.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/JCTime.h"
#include "servers/LoopbackServer.h"
#include "support/SoundFiles.h"

namespace OMSA_UNITY_ID {

using omsa::JCAudioManager;

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The sound effects' device lives for the process, with OpenAL's mixing thread.
        if (m_bOpenOutputFirst) {
            m_kNothingLeftBehind.allowThreadsStartedBy([] { JCAudioManager::GetInstance()->createOpenALContext(); });
        }
        m_sWave = omsa_test::waveBytes(22050, 1, 16, 0.1);
        m_sOgg = omsa_test::oggBytes(22050, 1, 0.1);
        m_sMp3 = omsa_test::mpegSilenceBytes(8, true);
        m_sLongMp3 = omsa_test::mpegSilenceBytes(500, true);
        auto serve = [this](const std::string& path, const std::string* bytes, const char* type) {
            m_server.http().Get(path, [this, bytes, type](const httplib::Request&, httplib::Response& res) {
                ++m_nHits;
                res.set_content(*bytes, type);
            });
        };
        serve(R"(/s/[a-z0-9]+\.wav)", &m_sWave, "audio/wav");
        serve(R"(/s/[A-Za-z0-9]+\.OGG)", &m_sOgg, "audio/ogg");
        serve(R"(/m/[a-z0-9]+\.mp3)", &m_sMp3, "audio/mpeg");
        serve(R"(/l/[a-z0-9]+\.mp3)", &m_sLongMp3, "audio/mpeg");
        m_server.http().Get("/missing.wav", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        ASSERT_TRUE(m_server.start());
        EngineTest::SetUp();
        startEngine("nodraw");
        // Every notice is appended to window.log as "id:event".
        eval("window.log = []; window.audio = function (id, src, extra) {"
             "  var a = new BrennAudio(); if (extra) extra(a);"
             "  ['canplaythrough', 'ended', 'error'].forEach(function (t) {"
             "    a.addEventListener(t, function (code) { log.push(id + ':' + t + (code !== undefined ? code : '')); });"
             "  });"
             "  a.src = src; return a; }; 0");
    }
    void TearDown() override {
        onScript<int>([] {
            JCAudioManager::ClearAllWork();
            JCAudioManager::GetInstance()->stopMp3();
            JCAudioManager::GetInstance()->setMp3Mute(false);
            JCAudioManager::GetInstance()->setMp3Volume(1.0f);
            return 0;
        });
        EngineTest::TearDown();
    }

    std::string url(const std::string& path) { return m_server.url(path); }
    std::string log() { return eval("log.join(' ')"); }

    bool m_bOpenOutputFirst = true;
    std::string m_sWave, m_sOgg, m_sMp3, m_sLongMp3;
    std::atomic<int> m_nHits{0};
    omsa_test::LoopbackServer m_server;
};

TEST_F(AudioTest, APlayAskedBeforeTheBytesStartsOnArrivalAndEnds) {
    eval("var a = audio('a', " + js(url("/s/one.wav")) + "); a.play(); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('a:ended') >= 0")) << log();
    EXPECT_EQ(log(), "a:canplaythrough a:ended");
    EXPECT_EQ(m_nHits.load(), 1);
    EXPECT_EQ(eval("a.src"), url("/s/one.wav"));
}

// The sound output as a run finds it: closed until a sound effect needs it. The audio
// manager keeps it open for the process once opened, so the suite sees it closed only in
// a process of its own, as ctest runs every suite.
class FirstSoundEffectTest : public AudioTest {
protected:
    FirstSoundEffectTest() { m_bOpenOutputFirst = false; }
};

// A sound effect's source opens the output while its clip loads: the first play of the
// run starts the sound at once. It opened the output itself, and the sound ended late by
// the tens of milliseconds that took (more on a loaded machine).
TEST_F(FirstSoundEffectTest, ItsSourceOpensTheOutputBeforeTheFirstPlay) {
    if (JCAudioManager::GetInstance()->getOpenALContext() != nullptr) {
        GTEST_SKIP() << "an earlier test of this process opened the output";
    }
    m_kNothingLeftBehind.allowThreadsStartedBy(
        [this] { eval("var a = audio('a', " + js(url("/s/first.wav")) + "); 0"); });
    ASSERT_TRUE(evalUntil("log.indexOf('a:canplaythrough') >= 0")) << log();
    EXPECT_NE(JCAudioManager::GetInstance()->getOpenALContext(), nullptr);
    eval("a.play(); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('a:ended') >= 0")) << log();
    EXPECT_EQ(log(), "a:canplaythrough a:ended");
}

TEST_F(AudioTest, ACachedClipNeedsNoDownload) {
    eval("var a = audio('a', " + js(url("/s/two.wav")) + "); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('a:canplaythrough') >= 0"));
    // The same src again: canplaythrough again; a new object: at once, and autoplay plays.
    eval("a.src = a.src; var b = audio('b', a.src, function (o) { o.autoplay = true; }); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('b:ended') >= 0")) << log();
    EXPECT_EQ(log(), "a:canplaythrough a:canplaythrough b:canplaythrough b:ended");
    EXPECT_EQ(m_nHits.load(), 1);
}

TEST_F(AudioTest, AnOggSourceWithAQueryIsASoundEffect) {
    const std::string src = url("/s/Three.OGG") + "?v=2.mp3x";
    eval("var a = audio('a', " + js(src) + ", function (o) { o.autoplay = true; }); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('a:ended') >= 0")) << log();
    omsa::JCWaveInfo* clip = onScript<omsa::JCWaveInfo*>([src] { return JCAudioManager::GetInstance()->FindWaveInfo(src); });
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->m_nBitsPerSample, 16);
    EXPECT_EQ(clip->m_nPCMLength, 2205 * 2);
}

TEST_F(AudioTest, UnsupportedSourcesAndEventsAreWarnings) {
    eval("var a = audio('a', 'music'); a.addEventListener('timeupdate', function () {}); a.play(); 0");
    EXPECT_TRUE(engineLog().contains("JSAudio::setSrc extname != mp3 && extname != wav && exname != ogg"));
    EXPECT_TRUE(engineLog().contains("JSAudio::addEventListener(timeupdate)尚未支持"));
    EXPECT_EQ(m_nHits.load(), 0);
    eval("var e = audio('e', " + js(url("/missing.wav")) + "); e.play(); 0");
    ASSERT_TRUE(evalUntil("log.length > 0"));
    EXPECT_EQ(log().rfind("e:error", 0), 0u) << log();
}

TEST_F(AudioTest, VolumeIsClampedAndKept) {
    EXPECT_EQ(eval("var a = new BrennAudio(); a.volume = 3; a.volume"), "1");
    EXPECT_EQ(eval("a.volume = -1; a.volume"), "0");
    EXPECT_EQ(eval("a.volume = 0.5; a.currentTime = 12.7; a.loop = true; [a.volume, a.currentTime, a.loop].join()"),
              "0.5,12.699999809265137,true");
}

TEST_F(AudioTest, MusicIsSavedUnderTheHashOfItsSourceAndPlayedByTheHost) {
    // Some 13 s of silence, so that the play from 12 s has something to play.
    const std::string src = url("/l/b.mp3") + "?x=1";
    eval("var m = audio('m', " + js(src) + ", function (o) { o.loop = true; o.currentTime = 12.7; });"
         "m.play(); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('m:canplaythrough') >= 0"));
    const std::string appPath = onScript<std::string>([this] {
        auto cache = runtime()->fileResManager()->getFileCache();
        return cache ? cache->getAppPath() : std::string();
    });
    char hash[16];
    std::snprintf(hash, sizeof hash, "%x_", omsa::JCCachedFileSys::hashRaw(src.c_str()));
    const std::string saved = appPath + "/" + hash + "b.mp3";
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;
    EXPECT_EQ(onScript<std::string>([src] { return omsa::JSAudio::ms_vSaveMp3File[src]; }), saved);
    onScript<int>([] { return 0; });
    int loops = 0;
    double start = -1;
    std::string file;
    onMain([&] {
        if (auto& player = m_host->m_pMp3Player->m_pPlayer) {
            loops = player->numberOfLoops();
            start = player->currentTime();
            file = player->url();
        }
    });
    EXPECT_EQ(file, saved);
    EXPECT_EQ(loops, -1);
    EXPECT_EQ(start, 12.0);
}

TEST_F(AudioTest, OnlyTheLastMusicOwnerHearsTheEnd) {
    eval("var m1 = audio('m1', " + js(url("/m/one.mp3")) + "); var m2 = audio('m2', " + js(url("/m/two.mp3")) +
         "); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('m1:canplaythrough') >= 0 && log.indexOf('m2:canplaythrough') >= 0"));
    eval("m1.play(); m2.play(); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('m2:ended') >= 0")) << log();
    // A round through both threads: an end for the first would have come by now.
    onMain([] {});
    onScript<int>([] { return 0; });
    EXPECT_EQ(log().find("m1:ended"), std::string::npos) << log();
}

// A sound's owner as the sound-effect player sees it.
class Owner : public omsa::JCAudioInterface {
public:
    void onPlayEnd() override { ++m_nEnds; }
    std::atomic<int> m_nEnds{0};
};

TEST_F(AudioTest, TheScriptThreadsExitStopsEverySoundAndEmptiesTheCache) {
    Owner owner;
    const std::string src = url("/s/four.wav");
    eval("var a = audio('a', " + js(src) + "); 0");
    ASSERT_TRUE(evalUntil("log.indexOf('a:canplaythrough') >= 0"));
    const int playing = onScript<int>([&] {
        JCAudioManager* audio = JCAudioManager::GetInstance();
        int n = 0;
        for (int i = 0; i < 3; ++i) n += audio->playWav(&owner, src, false) != nullptr;
        JCAudioManager::ClearAllWork();
        return n;
    });
    EXPECT_EQ(playing, 3);
    onScript<int>([&] {
        JCAudioManager* audio = JCAudioManager::GetInstance();
        EXPECT_EQ(audio->FindWaveInfo(src), nullptr);
        for (const auto& s : audio->m_pWavPlayer->sources()) EXPECT_FALSE(s->m_bPlaying);
        audio->update();
        return 0;
    });
    EXPECT_EQ(owner.m_nEnds.load(), 0);
}

TEST_F(AudioTest, FrameHooksCollectAndPollInTurns) {
    Owner owner;
    onScript<int>([&] {
        JCAudioManager* audio = JCAudioManager::GetInstance();
        omsa::JCBuffer bytes(m_sWave.data(), static_cast<int>(m_sWave.size()), false, false);
        omsa::JCWaveInfo* clip = audio->AddWaveInfo("hook.wav", bytes, bytes.length(), nullptr, false);
        EXPECT_NE(clip, nullptr);
        clip->m_dLastUse = omsa::tmGetCurms() - 30001;
        JCAudioManager::onFrame(2);
        JCAudioManager::onFrame(3);
        EXPECT_NE(audio->FindWaveInfo("hook.wav"), nullptr) << "frames 2 and 3 collect nothing";
        JCAudioManager::onFrame(4);
        EXPECT_EQ(audio->FindWaveInfo("hook.wav"), nullptr) << "frame 4 collects";
        return 0;
    });
}

}  // namespace OMSA_UNITY_ID
