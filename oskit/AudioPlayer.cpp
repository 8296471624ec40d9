// The music player (stands in for AVAudioPlayer); see AudioPlayer.h.
#include "oskit/AudioPlayer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "common/util/WhileAlive.h"
#include "oskit/AudioDevice.h"
#include "oskit/AudioSession.h"
#include "oskit/AudioStream.h"
#include "oskit/EventLog.h"
#include "oskit/NotificationCenter.h"
#include "oskit/RunLoop.h"

namespace oskit {

// Plays one music file through a thread of its own. The public calls change m_eState and put their
// wishes into m_kControl under its lock; the streaming thread picks them up, drives an AudioStream
// on the player's own OpenAL context, and posts to the main run loop when the sound ends or fails.
// The decoder is used by the caller while no thread runs and by the thread while one does, so a
// start has to follow the join of the last thread. Each start gets a run number, by which a late
// report of an earlier run is recognised.
std::shared_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const std::string& path, std::string* error) {
    std::string why;
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, why);
    if (!decoder) {
        if (error) *error = why;
        return nullptr;
    }
    // The observer is added here and not in the constructor, because it needs a weak_ptr, which
    // exists only once a shared_ptr owns the player. The lambda holds a plain pointer, so the
    // registration does not keep the player alive.
    std::shared_ptr<AudioPlayer> player(new AudioPlayer(path, std::move(decoder)));
    // The system pauses a playing player when the session is interrupted.
    player->m_nInterruptObserver = NotificationCenter::defaultCenter().addObserver(
        AudioSession::kInterruptionNotification,
        omsa::whileAlive(std::weak_ptr<AudioPlayer>(player), [self = player.get()](const Notification& note) {
            auto type = note.userInfo.find(AudioSession::kInterruptionTypeKey);
            if (type == note.userInfo.end() || type->second != static_cast<double>(AudioSession::Began)) return;
            self->pause();
        }));
    return player;
}

// The length is taken once, before a thread can be using the decoder.
AudioPlayer::AudioPlayer(std::string path, std::unique_ptr<AudioDecoder> decoder)
    : m_sPath(std::move(path)), m_pDecoder(std::move(decoder)), m_dDuration(m_pDecoder->duration()) {}

// The order matters: no more interruptions first, then the thread is joined, and only then is the
// context destroyed, since the thread has it current while it runs.
AudioPlayer::~AudioPlayer() {
    NotificationCenter::defaultCenter().removeObserver(m_nInterruptObserver);
    stopThread();
    if (m_pContext != nullptr) alcDestroyContext(m_pContext);
}

void AudioPlayer::record(const char* state) const {
    EventLog::shared().record("music", {{"state", state}, {"file", m_sPath}, {"volume", m_fVolume}, {"loops", m_nLoops}});
}

void AudioPlayer::setVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 at full volume changes nothing and records
    // nothing.
    if (volume == m_fVolume) return;
    m_fVolume = volume;
    {
        std::lock_guard<std::mutex> lock(m_kControl.lock);
        m_kControl.volume = volume;
    }
    m_kControl.changed.notify_all();
    // Before it plays, the volume is heard in the "play" event.
    if (m_eState == State::Playing || m_eState == State::Paused) record("volume");
}

// Does everything short of sounding: device, context, start position and a thread that waits for
// playing. Device and context are kept through stop, so a later start reuses them, and after a
// failure the state is still Stopped.
bool AudioPlayer::prepareToPlay() {
    if (m_eState != State::Stopped) return true;
    if (m_pDevice == nullptr) {
        m_pDevice = AudioDevice::shared();
        if (m_pDevice == nullptr) {
            m_sError = "no sound device";
            return false;
        }
    }
    if (m_pContext == nullptr) {
        m_pContext = AudioDevice::createContext(m_pDevice.get());
        if (m_pContext == nullptr) {
            m_sError = "the sound device gives no context";
            return false;
        }
    }
    // Has to come before the thread starts, which uses the decoder without a lock.
    m_pDecoder->seek(m_dStartTime);
    {
        std::lock_guard<std::mutex> lock(m_kControl.lock);
        // The last stopThread left quit set; without this reset the new thread would leave its
        // loop at once.
        m_kControl.quit = false;
        m_kControl.playing = false;
        m_kControl.volume = m_fVolume;
    }
    const uint64_t run = ++m_nRun;
    // Loops and volume are copied in for this run. The plain this is good for as long as the
    // thread runs, because the destructor joins it.
    m_kThread = std::thread([this, run, loops = m_nLoops, volume = m_fVolume] { stream(run, loops, volume); });
    m_eState = State::Prepared;
    return true;
}

void AudioPlayer::setPlaying(bool playing) {
    {
        std::lock_guard<std::mutex> lock(m_kControl.lock);
        m_kControl.playing = playing;
    }
    m_kControl.changed.notify_all();
}

// A stopped player is prepared first and then goes on as a prepared one. The sound itself starts a
// little later, when the thread sees the flag.
bool AudioPlayer::play() {
    switch (m_eState) {
        case State::Playing:
            return true;
        case State::Paused:
            setPlaying(true);
            m_eState = State::Playing;
            record("resume");
            return true;
        case State::Stopped:
            if (!prepareToPlay()) return false;
            [[fallthrough]];
        case State::Prepared:
            setPlaying(true);
            m_eState = State::Playing;
            record("play");
            return true;
    }
    return false;
}

void AudioPlayer::pause() {
    if (m_eState != State::Playing) return;
    setPlaying(false);
    m_eState = State::Paused;
    record("pause");
}

void AudioPlayer::stop() {
    if (m_eState == State::Stopped) return;
    // Taken before the state changes: a player that was only prepared has recorded no "play", so
    // its stop is not recorded either.
    const bool audible = m_eState == State::Playing || m_eState == State::Paused;
    stopThread();
    m_eState = State::Stopped;
    if (audible) record("stop");
}

// Harmless when no thread was started or it has been joined already. It must not run on the
// streaming thread, which would then wait for itself.
void AudioPlayer::stopThread() {
    if (!m_kThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_kControl.lock);
        // Set under the lock so that the thread cannot test the flag, miss the change and then
        // sleep through the notification.
        m_kControl.quit = true;
    }
    m_kControl.changed.notify_all();
    m_kThread.join();
}

// The streaming thread: its own context, then a few pumps a buffer while playing, and
// waits for the main thread's word while paused.
void AudioPlayer::stream(uint64_t run, int loops, float volume) {
    // Makes the context current for this thread alone, so several players and the sound effects do
    // not disturb each other's.
    alcSetThreadContext(m_pContext);
    bool failed = false;
    bool ended = false;
    std::string error;
    {
        AudioStream stream(*m_pDecoder, loops);
        if (!stream.isValid()) {
            failed = true;
            error = stream.error();
        } else {
            stream.setGain(volume);
            stream.pump();
            // With a buffer of 0.2 seconds, say, the thread looks in every 0.05 seconds.
            const auto period = std::chrono::duration<double>(stream.bufferSeconds() / 4);
            bool playing = false;
            float gain = volume;
            while (!failed && !ended) {
                bool wantPlaying = playing;
                float wantGain = gain;
                {
                    std::unique_lock<std::mutex> lock(m_kControl.lock);
                    // Compares the wishes with what this thread last applied, so a change made
                    // before the wait begins is still seen, and a pause undone before the thread
                    // wakes does nothing.
                    auto changed = [&] {
                        return m_kControl.quit || m_kControl.playing != playing || m_kControl.volume != gain;
                    };
                    if (playing) {
                        m_kControl.changed.wait_for(lock, period, changed);
                    } else {
                        m_kControl.changed.wait(lock, changed);
                    }
                    // Leaves ended and failed false, so a stopped run posts no report.
                    if (m_kControl.quit) break;
                    wantPlaying = m_kControl.playing;
                    wantGain = m_kControl.volume;
                }
                // The stream is changed after the lock is let go, so the main thread does not wait
                // on OpenAL.
                if (wantGain != gain) {
                    gain = wantGain;
                    stream.setGain(gain);
                }
                if (wantPlaying != playing) {
                    playing = wantPlaying;
                    if (playing) {
                        stream.play();
                    } else {
                        stream.pause();
                    }
                }
                if (!playing) continue;
                switch (stream.pump()) {
                    case AudioStream::State::Playing: break;
                    case AudioStream::State::Ended: ended = true; break;
                    case AudioStream::State::Failed:
                        failed = true;
                        error = m_pDecoder->error();
                        break;
                }
            }
        }
    }
    // The stream was destroyed with the block above, while its context was still current.
    alcSetThreadContext(nullptr);
    if (!ended && !failed) return;
    if (auto main = RunLoop::main()) {
        // Posted and not called directly, because finished joins this very thread. The weak
        // pointer keeps a waiting report from prolonging the player's life.
        main->post(omsa::whileAlive(weak_from_this(),
                                    [self = this, run, failed, error] { self->finished(run, failed, error); }));
    }
}

void AudioPlayer::finished(uint64_t run, bool decodeError, const std::string& error) {
    // A run that was stopped, or replaced by a later start, has nothing to report.
    if (run != m_nRun || m_eState == State::Stopped) return;
    // The thread has ended its work but is still joinable, and a new std::thread may not be
    // assigned over it. Joining and setting Stopped before the delegate is called lets the
    // delegate call play again.
    stopThread();
    m_eState = State::Stopped;
    if (decodeError) {
        record("stop");
        if (m_pDelegate) m_pDelegate->audioPlayerDecodeErrorDidOccur(*this, error);
        return;
    }
    record("end");
    if (m_pDelegate) m_pDelegate->audioPlayerDidFinishPlaying(*this, true);
}

}  // namespace oskit
