#pragma once
// The engine's audio facade: the background music, played one track at a time by the
// platform's music player behind JCMp3Interface, with the music's mute, volume and
// stopped state kept here so that music resumes rightly after an audio interruption;
// and the OpenAL context that sound effects play in, which the platform clears and
// makes current again around audio interruptions.
//
// One instance for the process, created on first use (the script runtime's constructor
// asks for it) and never deleted. Its operations run on the script thread, but for the
// creation and the OpenAL context (also the main thread).
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "brenn/audio/JCMp3Interface.h"


namespace omsa {

class JCAudioInterface;

class JCAudioManager {
public:
    // The instance; the first call creates it under m_mutex, later ones take it without
    // locking.
    static JCAudioManager* GetInstance();
    // When the instance exists: the music is no longer muted. The script thread's exit
    // calls it.
    static void ClearAllWork();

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

    // Any thread: the OpenAL context that sound effects play in; null until
    // createOpenALContext made it, or when there is no sound device.
    ALCcontext* getOpenALContext();
    // Any thread: opens the default sound device and a context on it without
    // attributes, and makes it current for the process; once (later calls give the
    // same context). Null, logged, when there is no sound device.
    ALCcontext* createOpenALContext();

    // The music player, owned; every call on it is skipped when there is none.
    std::unique_ptr<JCMp3Interface> m_pMp3Player;

    static std::atomic<JCAudioManager*> m_sAudioManager;
    static std::mutex m_mutex;

private:
    JCAudioManager();

    bool m_bMp3Mute = false;
    float m_fMp3Volume = 1.0f;
    bool m_bMp3Stopped = false;
    uint64_t m_nMp3PlayerSerial = 0;

    std::mutex m_kOpenALLock;
    ALCdevice* m_pOpenALDevice = nullptr;    // guarded by m_kOpenALLock
    ALCcontext* m_pOpenALContext = nullptr;  // guarded by m_kOpenALLock
    bool m_bOpenALTried = false;             // guarded by m_kOpenALLock
};

}  // namespace omsa
