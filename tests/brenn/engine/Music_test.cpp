// Background music through the whole engine: the audio manager's music player on the
// script thread, the bridge, the host's player on the main thread and OpenAL Soft's
// null device, which plays in real time. The end of a track comes back on the script
// thread and only to the player that asked for it; muting keeps the volume; audio
// interruptions pause and restore the music.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "brenn/audio/JCAudioInterface.h"
#include "brenn/audio/JCAudioManager.h"
#include "brenn/audio/JCAudioMp3Player.h"
#include "oskit/Application.h"
#include "oskit/AudioSession.h"
#include "oskit/EventLog.h"
#include "support/GiveUp.h"
#include "support/SoundFiles.h"

namespace OMSA_UNITY_ID {

using omsa::JCAudioManager;

// The owners' ends, in order, with the thread each came on.
class Ends {
public:
    // Runs on whichever thread delivers the end. Owner and thread id go in under one lock, so
    // index i of both vectors describes the same end.
    void add(const std::string& owner) {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vOwners.push_back(owner);
            m_vThreads.push_back(std::this_thread::get_id());
        }
        // Notified after the inner scope has released the lock, so a woken waiter can take it at
        // once.
        m_kChanged.notify_all();
    }
    // Counts all ends recorded so far, not those since the call: it returns true at once if n are
    // already there, and false when kGiveUp passes first.
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kChanged.wait_for(lock, omsa_test::kGiveUp, [&] { return m_vOwners.size() >= n; });
    }
    // Returns a copy made under the lock, so the caller can compare it while further ends still
    // arrive.
    std::vector<std::string> owners() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vOwners;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vThreads;
    }

private:
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    std::vector<std::string> m_vOwners;
    std::vector<std::thread::id> m_vThreads;
};

// A script audio object as the music player sees it.
class Owner : public omsa::JCAudioInterface {
public:
    Owner(std::string name, Ends& ends) : m_sName(std::move(name)), m_kEnds(ends) {}
    void onPlayEnd() override { m_kEnds.add(m_sName); }

private:
    std::string m_sName;
    // Held by reference, so the recorder must outlive the owner. The fixture's m_kEnds does, since
    // the owners are locals of the test bodies.
    Ends& m_kEnds;
};

class MusicTest : public EngineTest {
protected:
    void SetUp() override {
        // Must be set before anything initialises OpenAL Soft, which reads its driver list from
        // the environment at that point. The 1 replaces a value that is already set.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The session is one shared object, so it is reset here and again in TearDown to keep one
        // test's interruption or refused category out of the next.
        oskit::AudioSession::shared().reset();
        EngineTest::SetUp();
        std::string error;
        // Opened before the engine starts, so that no music event is missed by music(), which
        // reads this file.
        ASSERT_TRUE(oskit::EventLog::shared().open(m_files / "events.jsonl", error)) << error;
        startEngine("nodraw");
    }
    void TearDown() override {
        // Has to run before EngineTest::TearDown, while there is still a script thread to run it
        // on. Volume and mute go back to the values the next test assumes.
        onScript<int>([] {
            JCAudioManager::GetInstance()->stopMp3();
            JCAudioManager::GetInstance()->setMp3Mute(false);
            JCAudioManager::GetInstance()->setMp3Volume(1.0f);
            return 0;
        });
        EngineTest::TearDown();
        oskit::EventLog::shared().close();
        oskit::AudioSession::shared().reset();
        // A test can leave the application in the background, for instance when it stops halfway,
        // so it is made active again for the next one.
        oskit::Application::shared().becomeActive();
    }

    // A failed write is reported but does not end the test: the path is returned either way.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = m_files / name;
        EXPECT_TRUE(omsa_test::writeBytes(path, bytes));
        return path;
    }
    // Runs fn with the audio manager on the script thread, then waits until the main
    // thread has run what it posted there.
    void withManager(std::function<void(JCAudioManager&)> fn) {
        // Waits for the result, which is why fn may capture the test's locals by reference.
        onScript<int>([fn] {
            fn(*JCAudioManager::GetInstance());
            return 0;
        });
        // The empty task queues behind whatever fn posted to the main thread, so its completion
        // means those tasks have run.
        onMain([] {});
    }
    // Looks at the player on the main thread, where it is used. No player at all counts as not
    // playing.
    bool hostPlays() {
        bool playing = false;
        onMain([&] { playing = m_host->m_pMp3Player->m_pPlayer && m_host->m_pMp3Player->m_pPlayer->isPlaying(); });
        return playing;
    }
    // Needs a track that has been started: unlike hostPlays(), it does not check for a missing
    // player.
    float hostVolume() {
        float volume = -1;
        onMain([&] { volume = m_host->m_pMp3Player->m_pPlayer->volume(); });
        return volume;
    }
    // The "music" events so far as "STATE FILE".
    std::vector<std::string> music() {
        // Reads the log from its beginning on each call, so the result covers the whole test and
        // not only the events since the last call.
        std::vector<std::string> states;
        std::ifstream in(m_files / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["event"] == "music") {
                // Only the file name is kept, since the directory is a temporary one: a played
                // song.ogg gives "play song.ogg".
                states.push_back(e["state"].get<std::string>() + " " +
                                 std::filesystem::path(e["file"].get<std::string>()).filename().string());
            }
        }
        return states;
    }

    omsa_test::TempDir m_files;
    Ends m_kEnds;
};

TEST_F(MusicTest, TheEndComesAfterTheTrackOnTheScriptThreadToItsOwner) {
    const std::string song = file("song.ogg", omsa_test::oggBytes(44100, 2, 1.0));
    Owner owner("song", m_kEnds);
    // Taken before the play call, so the measured time includes the start-up and can only be
    // longer than the playing itself.
    const auto start = std::chrono::steady_clock::now();
    withManager([&](JCAudioManager& audio) { audio.playMp3(song.c_str(), 0, 0, &owner); });
    ASSERT_TRUE(m_kEnds.waitFor(1));
    // The track lasts 1.0 s; the bound of 0.9 leaves a tenth for buffering and rounding. There is
    // no upper bound, because a busy machine may deliver the end late.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.9);
    EXPECT_EQ(m_kEnds.owners(), std::vector<std::string>{"song"});
    const std::thread::id scriptThread = onScript<std::thread::id>([] { return std::this_thread::get_id(); });
    EXPECT_EQ(m_kEnds.threads().front(), scriptThread);
    EXPECT_EQ(music(), (std::vector<std::string>{"play song.ogg", "end song.ogg"}));
}

TEST_F(MusicTest, AStoppedTrackHasNoEndAndASecondPlayStopsTheFirst) {
    const std::string first = file("first.ogg", omsa_test::oggBytes(44100, 2, 1.0));
    const std::string second = file("second.wav", omsa_test::waveBytes(22050, 2, 16, 0.2));
    const std::string third = file("third.wav", omsa_test::waveBytes(22050, 1, 16, 0.2));
    Owner a("first", m_kEnds), b("second", m_kEnds), c("third", m_kEnds);
    withManager([&](JCAudioManager& audio) {
        audio.playMp3(first.c_str(), -1, 0, &a);
        audio.stopMp3();
        // Already true within the same script task, whatever the main thread has done about the
        // stop by then.
        EXPECT_TRUE(audio.getMp3Stopped());
        audio.playMp3(second.c_str(), -1, 0, &b);
        // No stopMp3 comes before this play, so the "stop second.wav" event expected below can
        // only come from the replacement.
        audio.playMp3(third.c_str(), 0, 0, &c);
    });
    // The third's end comes after anything the first two could still have sent.
    ASSERT_TRUE(m_kEnds.waitFor(1));
    // waitFor returns as soon as one end is recorded. This empty task lets the script thread
    // finish what was queued before it, so a stray end would show up in the comparison.
    onScript<int>([] { return 0; });
    EXPECT_EQ(m_kEnds.owners(), std::vector<std::string>{"third"});
    EXPECT_EQ(music(), (std::vector<std::string>{"play first.ogg", "stop first.ogg", "play second.wav",
                                                 "stop second.wav", "play third.wav", "end third.wav"}));
}

TEST_F(MusicTest, AnEndForAPlayerThatWasReplacedReachesNobody) {
    const std::string song = file("song.wav", omsa_test::waveBytes(22050, 1, 16, 0.2));
    Owner old("old", m_kEnds), current("current", m_kEnds);
    // Everything happens in one script task, so a real end delivered on this thread cannot slip in
    // between the steps.
    onScript<int>([&] {
        JCAudioManager& audio = *JCAudioManager::GetInstance();
        audio.playMp3(song.c_str(), -1, 0, &old);
        // The serial has to be read before the next play, after which mp3PlayerSerial() names the
        // new player.
        const uint64_t oldPlayer = audio.mp3PlayerSerial();
        // The old track's end was on its way when the script played the next one: the
        // player it names is gone, and the new one must not take it for its own.
        audio.playMp3(song.c_str(), -1, 0, &current);
        // The ends are simulated by hand: first the replaced player's serial, which must be
        // ignored, then the current one, which must reach its owner. The order shows that the
        // stale call does not use up the current owner's end.
        audio.onMp3PlayEnd(oldPlayer);
        audio.onMp3PlayEnd(audio.mp3PlayerSerial());
        return 0;
    });
    // Needs no waitFor: both calls were made inside the script task, which has finished.
    EXPECT_EQ(m_kEnds.owners(), std::vector<std::string>{"current"});
}

TEST_F(MusicTest, MutingKeepsTheVolumeAndUnmutingRestoresIt) {
    const std::string song = file("loop.wav", omsa_test::waveBytes(22050, 1, 16, 0.5));
    withManager([&](JCAudioManager& audio) {
        // Set before any track is started in this test, so the 0.4 read from the host below shows
        // that the manager hands its volume on to a new player.
        audio.setMp3Volume(0.4f);
        audio.playMp3(song.c_str(), -1, 0, nullptr);
    });
    EXPECT_FLOAT_EQ(hostVolume(), 0.4f);
    withManager([](JCAudioManager& audio) { audio.setMp3Mute(true); });
    EXPECT_FLOAT_EQ(hostVolume(), 0.0f);
    // Muting sets only the host's volume to 0. The script-side player still holds 0.4, the value
    // that unmuting puts back. It is read on the script thread, which owns it.
    EXPECT_FLOAT_EQ(onScript<float>([] {
                        return static_cast<omsa::JCAudioMp3Player*>(JCAudioManager::GetInstance()->m_pMp3Player.get())->m_fVolume;
                    }),
                    0.4f);
    withManager([](JCAudioManager& audio) { audio.setMp3Mute(false); });
    EXPECT_FLOAT_EQ(hostVolume(), 0.4f);
    // A track started while muted starts silent.
    withManager([&](JCAudioManager& audio) {
        audio.setMp3Mute(true);
        audio.playMp3(song.c_str(), -1, 0, nullptr);
    });
    EXPECT_FLOAT_EQ(hostVolume(), 0.0f);
    withManager([](JCAudioManager& audio) { audio.setMp3Mute(false); });
    // The second track never had a volume of its own set: the 0.4 comes from the setMp3Volume call
    // before the first track.
    EXPECT_FLOAT_EQ(hostVolume(), 0.4f);
}

TEST_F(MusicTest, InterruptionsPauseTheMusicAndRestoreItUnlessStoppedOrMuted) {
    const std::string song = file("loop.wav", omsa_test::waveBytes(22050, 1, 16, 0.5));
    // The restoring runs on the script thread after the main thread's handler, and the
    // player acts on the main thread after that.
    auto settle = [this] {
        // The order matters: waiting for the main thread first could finish before the script
        // thread has posted its part there.
        onScript<int>([] { return 0; });
        onMain([] {});
    };
    withManager([&](JCAudioManager& audio) { audio.playMp3(song.c_str(), -1, 0, nullptr); });
    ASSERT_TRUE(hostPlays());

    // Each case does something during the interruption and states whether the host should play
    // after it ends. A pause by the script does not prevent the restoring, while muting and
    // stopping do.
    struct Case {
        const char* what;
        std::function<void(JCAudioManager&)> before;  // on the script thread, while interrupted
        bool resumed;
    } cases[] = {
        {"playing", [](JCAudioManager&) {}, true},
        {"paused by the script", [](JCAudioManager& audio) { audio.pauseMp3(); }, true},
        {"muted", [](JCAudioManager& audio) { audio.setMp3Mute(true); }, false},
        {"stopped", [](JCAudioManager& audio) { audio.stopMp3(); }, false},
    };
    // The cases share the one track started above, and nothing in the loop plays it again, so
    // "stopped" has to be the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the case before: unmutes and resumes, so that each interruption begins with music
        // playing.
        withManager([](JCAudioManager& audio) {
            audio.setMp3Mute(false);
            audio.resumeMp3();
        });
        onMain([] { oskit::AudioSession::shared().interrupt(oskit::AudioSession::Began); });
        EXPECT_FALSE(hostPlays()) << "the system pauses the music";
        withManager(c.before);
        onMain([] { oskit::AudioSession::shared().interrupt(oskit::AudioSession::Ended); });
        settle();
        EXPECT_EQ(hostPlays(), c.resumed);
    }
}

TEST_F(MusicTest, AnInterruptionEndingInTheBackgroundResumesOnBecomingActiveUnlessAmbientIsRefused) {
    const std::string song = file("loop.wav", omsa_test::waveBytes(22050, 1, 16, 0.5));
    auto settle = [this] {
        onScript<int>([] { return 0; });
        onMain([] {});
    };
    withManager([&](JCAudioManager& audio) { audio.playMp3(song.c_str(), -1, 0, nullptr); });
    // The refused round comes first and leaves the music paused; the granted round then has to
    // bring the same track back.
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "ambient refused" : "ambient granted");
        // One main-thread task, so the interruption surely ends after the application has entered
        // the background and before it becomes active again.
        onMain([refused] {
            oskit::AudioSession::shared().setRefusedCategory(refused ? oskit::AudioSession::kCategoryAmbient : "");
            oskit::AudioSession::shared().interrupt(oskit::AudioSession::Began);
            oskit::Application::shared().enterBackground();
            oskit::AudioSession::shared().interrupt(oskit::AudioSession::Ended);
        });
        settle();
        EXPECT_FALSE(hostPlays()) << "not while in the background";
        onMain([] {
            oskit::Application::shared().enterForeground();
            oskit::Application::shared().becomeActive();
        });
        settle();
        EXPECT_EQ(hostPlays(), !refused);
        // The count covers both rounds: the refusal logs the line once, and the granted round must
        // not add a second, so it is 1 each time.
        EXPECT_EQ(engineLog().count("set audio session failed."), 1u);
    }
}

TEST_F(MusicTest, AFileThatCannotBePlayedIsLoggedAndLeavesNoPlayer) {
    const std::string text = file("notes.txt", "not music");
    Owner owner("text", m_kEnds);
    withManager([&](JCAudioManager& audio) {
        // The play fails, and the four calls after it exercise the manager with no host player
        // behind it.
        audio.playMp3(text.c_str(), 0, 0, &owner);
        audio.pauseMp3();
        audio.resumeMp3();
        audio.setMp3Volume(0.5f);
        audio.stopMp3();
    });
    EXPECT_TRUE(engineLog().contains("JCMp3Player: cannot play " + text + ": not a WAVE, Ogg Vorbis or MPEG audio file"));
    // Checked on the main thread, after withManager has let the failed play run there.
    onMain([this] { EXPECT_EQ(m_host->m_pMp3Player->m_pPlayer, nullptr); });
    EXPECT_TRUE(m_kEnds.owners().empty());
}

TEST_F(MusicTest, ADecodeErrorIsLoggedAndEndsNothing) {
    const std::string damaged = file("damaged.ogg", omsa_test::damagedOggBytes());
    const std::string next = file("next.wav", omsa_test::waveBytes(22050, 1, 16, 0.2));
    Owner owner("damaged", m_kEnds), after("next", m_kEnds);
    withManager([&](JCAudioManager& audio) { audio.playMp3(damaged.c_str(), 0, 0, &owner); });
    // The error turns up during playback, so the test waits for its log line before it starts the
    // next track.
    ASSERT_TRUE(engineLog().waitFor(">>>>>ios mp3 player audioPlayerDecodeErrorDidOccur error=a gap in the data"));
    withManager([&](JCAudioManager& audio) { audio.playMp3(next.c_str(), 0, 0, &after); });
    // Playing another track to its end gives a late end from the damaged one time to arrive, where
    // it would appear ahead of "next".
    ASSERT_TRUE(m_kEnds.waitFor(1));
    EXPECT_EQ(m_kEnds.owners(), std::vector<std::string>{"next"});
}

TEST_F(MusicTest, TheScriptThreadsEndStopsTheMusic) {
    const std::string song = file("loop.wav", omsa_test::waveBytes(22050, 1, 16, 0.5));
    withManager([&](JCAudioManager& audio) {
        // Muted on purpose, so that the last check can tell whether the restart clears the mute. A
        // muted track still counts as playing, hence the assertion that follows.
        audio.setMp3Mute(true);
        audio.playMp3(song.c_str(), -1, 0, nullptr);
    });
    ASSERT_TRUE(hostPlays());
    reload();
    // Lets the main thread carry out the stop posted to it during the reload before the host is
    // asked.
    onMain([] {});
    EXPECT_FALSE(hostPlays());
    EXPECT_TRUE(onScript<bool>([] { return JCAudioManager::GetInstance()->getMp3Stopped(); }));
    EXPECT_FALSE(onScript<bool>([] { return JCAudioManager::GetInstance()->getMp3Mute(); }));
}

}  // namespace OMSA_UNITY_ID
