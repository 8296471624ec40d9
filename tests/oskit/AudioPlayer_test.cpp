// The music player on OpenAL Soft's null device, which plays in real time: the end comes
// after the sound's length, on the main thread; a stopped player reports no end; the
// system pauses a playing player when the audio session is interrupted; what a listener
// would hear goes to the event log.
#include "oskit/AudioPlayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oskit/AudioDevice.h"
#include "oskit/AudioSession.h"
#include "oskit/EventLog.h"
#include "support/GiveUp.h"
#include "support/MainThread.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::AudioPlayer;

// What the delegate heard, in order: "end FILE" or "error FILE", and on which thread.
class Listener : public oskit::AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override {
        add("end " + player.url() + (successfully ? "" : " (unsuccessfully)"));
    }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::string&) override { add("error " + player.url()); }

    // Waits until n messages came; false when they did not within ten seconds.
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kChanged.wait_for(lock, omsa_test::kGiveUp, [&] { return m_vHeard.size() >= n; });
    }
    std::vector<std::string> heard() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vHeard;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vThreads;
    }

private:
    void add(const std::string& what) {
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vHeard.push_back(what);
            m_vThreads.push_back(std::this_thread::get_id());
        }
        m_kChanged.notify_all();
    }
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    std::vector<std::string> m_vHeard;
    std::vector<std::thread::id> m_vThreads;
};

class AudioPlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(m_dir / "events.jsonl", error)) << error;
    }
    void TearDown() override {
        m_main.run([this] { m_vPlayers.clear(); });
        oskit::EventLog::shared().close();
        oskit::AudioSession::shared().reset();
    }

    // A player of the bytes, made on the main thread with the listener as its delegate.
    std::shared_ptr<AudioPlayer> player(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir / name;
        EXPECT_TRUE(omsa_test::writeBytes(path, bytes));
        return m_main.run([&] {
            auto p = AudioPlayer::initWithContentsOfURL(path);
            if (p) p->setDelegate(&m_listener);
            m_vPlayers.push_back(p);
            return p;
        });
    }

    // The "music" events so far: their states, and the file of each.
    std::vector<std::string> musicStates() {
        std::vector<std::string> states;
        std::ifstream in(m_dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json event = nlohmann::json::parse(line);
            if (event["event"] == "music") states.push_back(event["state"].get<std::string>());
        }
        return states;
    }

    omsa_test::TempDir m_dir;
    omsa_test::MainThread m_main;
    Listener m_listener;
    std::vector<std::shared_ptr<AudioPlayer>> m_vPlayers;  // main thread
};

TEST_F(AudioPlayerTest, TheEndComesAfterTheSoundsLengthOnTheMainThread) {
    auto song = player("song.ogg", omsa_test::oggBytes(44100, 2, 1.0));
    ASSERT_TRUE(song);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_main.run([&] { return song->play(); }));
    ASSERT_TRUE(m_listener.waitFor(1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.9) << "played faster than real time";
    EXPECT_EQ(m_listener.heard(), std::vector<std::string>{"end " + (m_dir / "song.ogg")});
    const std::thread::id mainThread = m_main.run([] { return std::this_thread::get_id(); });
    EXPECT_EQ(m_listener.threads().front(), mainThread);
    EXPECT_FALSE(m_main.run([&] { return song->isPlaying(); }));
    EXPECT_EQ(musicStates(), (std::vector<std::string>{"play", "end"}));
}

TEST_F(AudioPlayerTest, AStoppedPlayerReportsNoEnd) {
    auto first = player("first.ogg", omsa_test::oggBytes(44100, 2, 1.0));
    auto second = player("second.wav", omsa_test::waveBytes(22050, 1, 16, 0.2));
    ASSERT_TRUE(first && second);
    m_main.run([&] {
        first->play();
        first->stop();
        second->play();
    });
    // The second's end comes after anything the first could still have sent.
    ASSERT_TRUE(m_listener.waitFor(1));
    m_main.run([] {});
    EXPECT_EQ(m_listener.heard(), std::vector<std::string>{"end " + (m_dir / "second.wav")});
    EXPECT_EQ(musicStates(), (std::vector<std::string>{"play", "stop", "play", "end"}));
}

TEST_F(AudioPlayerTest, PausingResumingVolumeAndAnInterruption) {
    auto song = player("song.ogg", omsa_test::oggBytes(44100, 2, 1.0));
    ASSERT_TRUE(song);
    m_main.run([&] {
        song->setNumberOfLoops(-1);
        EXPECT_TRUE(song->play());
        song->setVolume(0.4f);
        song->pause();
        EXPECT_FALSE(song->isPlaying());
        song->play();
        EXPECT_TRUE(song->isPlaying());
        // The system pauses the music when another sound takes over.
        oskit::AudioSession::shared().interrupt(oskit::AudioSession::Began);
        EXPECT_FALSE(song->isPlaying());
        oskit::AudioSession::shared().interrupt(oskit::AudioSession::Ended);
        EXPECT_FALSE(song->isPlaying()) << "nothing resumes the music but play";
        song->play();
        song->stop();
        EXPECT_FLOAT_EQ(song->volume(), 0.4f);
    });
    EXPECT_EQ(musicStates(), (std::vector<std::string>{"play", "volume", "pause", "resume", "pause", "resume", "stop"}));
    EXPECT_TRUE(m_listener.heard().empty());
}

TEST_F(AudioPlayerTest, ADecodeErrorTellsTheDelegateAndStops) {
    const std::string bytes = omsa_test::damagedOggBytes();
    auto song = player("damaged.ogg", bytes);
    ASSERT_TRUE(song);
    m_main.run([&] { song->play(); });
    ASSERT_TRUE(m_listener.waitFor(1));
    EXPECT_EQ(m_listener.heard(), std::vector<std::string>{"error " + (m_dir / "damaged.ogg")});
    EXPECT_FALSE(m_main.run([&] { return song->isPlaying(); }));
}

TEST_F(AudioPlayerTest, AFileThatCannotBeDecodedMakesNoPlayer) {
    std::string error;
    EXPECT_FALSE(AudioPlayer::initWithContentsOfURL(m_dir / "none.mp3", &error));
    EXPECT_EQ(error, "cannot open " + (m_dir / "none.mp3") + ": No such file or directory");
}

// Where no sound device opens (here OpenAL Soft's one back end is its wave writer, which
// has no file to write), the process's sound output is a silent one that plays in real
// time: the music ends as on the null device, after the sound's length.
class AudioPlayerWithoutADevice : public AudioPlayerTest {
protected:
    static void SetUpTestSuite() {
        static omsa_test::TempDir s_kConf;
        omsa_test::writeFile(s_kConf / "alsoft.conf", "");
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", (s_kConf / "alsoft.conf").c_str(), 1);
    }
};

TEST_F(AudioPlayerWithoutADevice, TheEndComesAfterTheSoundsLength) {
    EXPECT_NE(oskit::AudioDevice::shared(), nullptr);
    auto song = player("song.wav", omsa_test::waveBytes(22050, 1, 16, 0.5));
    ASSERT_TRUE(song);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_main.run([&] { return song->play(); }));
    ASSERT_TRUE(m_listener.waitFor(1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.45) << "played faster than real time";
    EXPECT_EQ(m_listener.heard(), std::vector<std::string>{"end " + (m_dir / "song.wav")});
}

}  // namespace OMSA_UNITY_ID
