#pragma once
// The engine's audio facade: the background music, played one track at a time by the
// platform's music player behind JCMp3Interface, with the music's mute, volume and
// stopped state kept here so that music resumes rightly after an audio interruption;
// and the sound effects, played through OpenAL by the sound-effect player, whose
// context the platform clears and makes current again around audio interruptions.
//
// One instance for the process, created on first use (the script runtime's constructor
// asks for it) and never deleted. Its operations run on the script thread, but for the
// creation and the OpenAL context (also the main thread).
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "brenn/audio/JCAudioWavPlayer.h"
#include "brenn/audio/JCMp3Interface.h"


namespace omsa {

class JCAudioInterface;
class JCBuffer;
class JCWaveInfo;

class JCAudioManager {
public:
    // The instance; the first call creates it under m_mutex, later ones take it without
    // locking.
    static JCAudioManager* GetInstance();
    // When the instance exists: the music is no longer muted, every sound effect stops
    // at once without end notices and the clip cache is emptied. The script thread's
    // exit calls it.
    static void ClearAllWork();
    // The script frame's audio work, by the frame counter: c mod 3 = 1 drops clips
    // unplayed for too long, c mod 3 = 0 polls the sound effects for their end.
    static void onFrame(int frameCount);

    JCAudioManager(const JCAudioManager&) = delete;
    JCAudioManager& operator=(const JCAudioManager&) = delete;

    // Makes a new music player keeping the music's volume, replacing (deleting) the
    // current one.
    void createMp3player();
    // A new track: not stopped, a new music player plays the file for owner (borrowed,
    // may be null), muted when the music is muted, else at the music's volume.
    void playMp3(const char* path, int loops, int startTime, JCAudioInterface* owner);
    void pauseMp3();
    // Stopped until the next playMp3 or resumeMp3; the owner hears of no end.
    void stopMp3();
    void resumeMp3();
    void setMp3Mute(bool mute);
    bool getMp3Mute() const { return m_bMp3Mute; }
    bool getMp3Stopped() const { return m_bMp3Stopped; }
    void setMp3Volume(float volume);
    float getMp3Volume() const { return m_fMp3Volume; }
    // The owner goes away: the music player forgets it.
    void delMp3Obj(JCAudioInterface* owner);

    // Names the current music player: a new serial for every player made, never reused.
    uint64_t mp3PlayerSerial() const { return m_nMp3PlayerSerial; }
    // A track that the player of that serial started has ended: its end reaches that
    // player while it is still the current one, and nothing otherwise (the script may
    // have replaced or stopped the music meanwhile).
    void onMp3PlayEnd(uint64_t serial);

    // Any thread: the OpenAL context that sound effects play in; null until the first
    // sound effect's source or play (or createOpenALContext) opened it, or when there is
    // no sound device.
    ALCcontext* getOpenALContext();
    // Script thread (or before it starts): opens the sound-effect player's device and
    // context now, once; null, logged, when there is no sound device.
    ALCcontext* createOpenALContext();

    // ---- Sound effects (script thread) ----
    // Plays the clip of url for owner (told of its end; borrowed, may be null),
    // decoding it from the local file cache when it is not cached; null when it cannot.
    OpenALSourceInfo* playWav(JCAudioInterface* owner, const std::string& url, bool isOgg);
    void stopWav(OpenALSourceInfo* source);
    void setWavVolume(OpenALSourceInfo* source, float gain);
    // The owner goes away: no end notice reaches it; its sounds play on.
    void delWav(JCAudioInterface* owner);
    JCWaveInfo* FindWaveInfo(const std::string& url);
    // The cached clip of url, or the bytes decoded and cached as it; null when they do
    // not decode.
    JCWaveInfo* AddWaveInfo(const std::string& url, JCBuffer& bytes, int length, void* owner, bool isOgg);
    // The end polling of sound effects.
    void update();

    // The music player, owned; every call on it is skipped when there is none.
    std::unique_ptr<JCMp3Interface> m_pMp3Player;

    // The sound-effect player, owned.
    std::unique_ptr<JCAudioWavPlayer> m_pWavPlayer;

    static std::atomic<JCAudioManager*> m_sAudioManager;
    static std::mutex m_mutex;

private:
    JCAudioManager();

    bool m_bMp3Mute = false;
    float m_fMp3Volume = 1.0f;
    bool m_bMp3Stopped = false;
    uint64_t m_nMp3PlayerSerial = 0;
};

}  // namespace omsa
