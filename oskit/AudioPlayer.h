#pragma once
// Stands in for AVAudioPlayer, which plays the game's background music. On Linux a player
// decodes its file (AudioDecoder.h: WAVE, Ogg Vorbis, MPEG audio) and streams it into
// OpenAL Soft (AudioStream.h) on a thread of its own, through a context of its own on
// the process's sound output (AudioDevice.h), which it makes current on that thread only
// (so the sound effects' context, current for the process, is left alone). Headless, OpenAL Soft's null device
// (ALSOFT_DRIVERS=null) plays in real time and nothing is heard.
//
// As AVAudioPlayer: the number of loops counts the extra passes (negative: until
// stopped); play() starts at the current time and, after pause(), goes on where it
// stopped; stop() ends the playing and no end is reported for it. The delegate hears
// of the natural end and of a decode error on the main thread, and only while the
// player lives and has not been stopped since. When the audio session is interrupted
// the system pauses a playing player; nothing resumes it but play().
//
// What a listener would hear is written to the event log as "music" events (state
// "play", "pause", "resume", "stop", "end" and "volume", with the file, the volume and
// the loops).
//
// Main thread only; create it as a shared object (initWithContentsOfURL).
#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "oskit/AudioDecoder.h"


namespace oskit {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // The sound and its loops have played out.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) {}
    // The file could not be decoded further; the player has stopped.
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const std::string& error) {}
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // A player of the file; null with the reason in error when the file cannot be
    // opened or decoded.
    static std::shared_ptr<AudioPlayer> initWithContentsOfURL(const std::string& path, std::string* error = nullptr);
    // Stops playing first.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::string& url() const { return m_sPath; }
    // Borrowed: it must outlive the player.
    void setDelegate(AudioPlayerDelegate* delegate) { m_pDelegate = delegate; }
    AudioPlayerDelegate* delegate() const { return m_pDelegate; }

    int numberOfLoops() const { return m_nLoops; }
    // Takes effect at the next start from a stop.
    void setNumberOfLoops(int loops) { m_nLoops = loops; }
    // Where the next start from a stop begins, in seconds.
    double currentTime() const { return m_dStartTime; }
    void setCurrentTime(double seconds) { m_dStartTime = seconds; }
    double duration() const { return m_dDuration; }
    float volume() const { return m_fVolume; }
    // 0 silent to 1 full; takes effect at once.
    void setVolume(float volume);

    // Opens the sound device and queues the first stretch of sound; false (logged to
    // the error) when there is no sound device.
    bool prepareToPlay();
    // Starts or resumes; false when the player could not be prepared.
    bool play();
    void pause();
    void stop();
    bool isPlaying() const { return m_eState == State::Playing; }
    // Why prepareToPlay failed.
    const std::string& lastError() const { return m_sError; }

private:
    enum class State { Stopped, Prepared, Playing, Paused };
    // What the main thread asks of the streaming thread.
    struct Control {
        std::mutex lock;
        std::condition_variable changed;
        bool quit = false;      // guarded by lock
        bool playing = false;   // guarded by lock
        float volume = 1.0f;    // guarded by lock
    };

    AudioPlayer(std::string path, std::unique_ptr<AudioDecoder> decoder);
    void stream(uint64_t run, int loops, float volume);
    void finished(uint64_t run, bool decodeError, const std::string& error);
    void record(const char* state) const;
    void setPlaying(bool playing);
    void stopThread();

    const std::string m_sPath;
    std::unique_ptr<AudioDecoder> m_pDecoder;  // the streaming thread's while it runs
    AudioPlayerDelegate* m_pDelegate = nullptr;
    int m_nLoops = 0;
    double m_dStartTime = 0;
    double m_dDuration = 0;
    float m_fVolume = 1.0f;
    State m_eState = State::Stopped;
    std::string m_sError;
    // The sound output and the player's context on it, from prepareToPlay until the
    // player goes.
    std::shared_ptr<ALCdevice> m_pDevice;
    ALCcontext* m_pContext = nullptr;
    Control m_kControl;
    std::thread m_kThread;
    // Counts the starts from a stop, so that the end of an earlier run is not taken for
    // the current one's.
    uint64_t m_nRun = 0;
    uint64_t m_nInterruptObserver = 0;
};

}  // namespace oskit
