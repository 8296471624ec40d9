/*
 * Directs the program's sound through one shared manager that owns two players, one for music and
 * one for wave sounds. Music calls go to the mp3 player, which is replaced at each playMp3, while
 * volume and mute are kept in the manager and applied to the replacement. Wave calls go to a
 * single long-lived wav player, which also holds the OpenAL context and the wave data. The frame
 * hook drives that player's periodic checks. The mutex guards only the creation of the manager.
 */
#include "brenn/audio/JCAudioManager.h"

#include <AL/alc.h>

#include "brenn/JCScriptRuntime.h"
#include "brenn/audio/JCAudioMp3Player.h"
#include "common/JCBuffer.h"
#include "common/util/Log.h"

namespace omsa {

std::atomic<JCAudioManager*> JCAudioManager::m_sAudioManager{nullptr};
std::mutex JCAudioManager::m_mutex;

// The first load avoids the lock once the manager exists; its acquire pairs with the release
// store, so a thread that sees the pointer also sees the finished object. The second check under
// the lock keeps two threads that both saw null from creating two managers.
JCAudioManager* JCAudioManager::GetInstance() {
    if (JCAudioManager* manager = m_sAudioManager.load(std::memory_order_acquire)) return manager;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sAudioManager.load(std::memory_order_relaxed) == nullptr) {
        m_sAudioManager.store(new JCAudioManager(), std::memory_order_release);
    }
    return m_sAudioManager.load(std::memory_order_relaxed);
}

// The wav player starts with a null argument; playWav supplies the file-resource manager before
// each play.
JCAudioManager::JCAudioManager() : m_pWavPlayer(std::make_unique<JCAudioWavPlayer>(nullptr)) { createMp3player(); }

// Acts only on an existing manager and does not create one. Sounds are stopped before their wave
// data is cleared. The cleared mute flag takes effect at the next playMp3.
void JCAudioManager::ClearAllWork() {
    JCAudioManager* manager = m_sAudioManager.load(std::memory_order_acquire);
    if (manager == nullptr) return;
    manager->m_bMp3Mute = false;
    if (manager->m_pWavPlayer) {
        manager->m_pWavPlayer->stopAll();
        manager->m_pWavPlayer->ClearAllWaveInfo();
    }
}

void JCAudioManager::onFrame(int frameCount) {
    JCAudioManager* manager = m_sAudioManager.load(std::memory_order_acquire);
    if (manager == nullptr || !manager->m_pWavPlayer) return;
    // Spreads the work over three frames: frame 3 checks for ended sounds, frame 4 collects
    // garbage and frame 5 does nothing.
    switch (frameCount % 3) {
        case 1: manager->m_pWavPlayer->autoGarbageCollection(); break;
        case 0: manager->update(); break;
        default: break;
    }
}

void JCAudioManager::createMp3player() {
    // The new player keeps the music's volume: a track started muted is unmuted to it.
    m_pMp3Player = std::make_unique<JCAudioMp3Player>(m_fMp3Volume);
    // The serial tells the players apart, so it must change with each new one; onMp3PlayEnd relies
    // on it.
    ++m_nMp3PlayerSerial;
}

// Each track gets a fresh player, and the assignment in createMp3player destroys the previous one.
// Mute or volume is applied after play, and a muted start skips setVolume because the player
// already received the volume when it was constructed.
void JCAudioManager::playMp3(const char* path, int loops, int startTime, JCAudioInterface* owner) {
    m_bMp3Stopped = false;
    createMp3player();
    m_pMp3Player->play(path, loops, static_cast<float>(startTime), owner);
    if (m_bMp3Mute) {
        m_pMp3Player->setMute(true);
    } else {
        m_pMp3Player->setVolume(m_fMp3Volume);
    }
}

void JCAudioManager::pauseMp3() {
    LOGI("JCAudioManager::pauseMp3");
    if (m_pMp3Player) m_pMp3Player->pause();
}


void JCAudioManager::stopMp3() {
    LOGI("JCAudioManager::stopMp3");
    m_bMp3Stopped = true;
    if (m_pMp3Player) m_pMp3Player->stop();
}

void JCAudioManager::resumeMp3() {
    m_bMp3Stopped = false;
    if (m_pMp3Player) m_pMp3Player->resume();
}

void JCAudioManager::setMp3Mute(bool mute) {
    LOGI("JCAudioManager::setMp3Mute %d", mute ? 1 : 0);
    m_bMp3Mute = mute;
    if (m_pMp3Player) m_pMp3Player->setMute(mute);
}

void JCAudioManager::setMp3Volume(float volume) {
    // Kept in the manager as well, since the next playMp3 builds a new player from this value.
    m_fMp3Volume = volume;
    if (m_pMp3Player) m_pMp3Player->setVolume(volume);
}

void JCAudioManager::delMp3Obj(JCAudioInterface* owner) {
    if (m_pMp3Player) m_pMp3Player->delAudio(owner);
}

// Drops an end that belongs to a replaced player: if track 5 ends but playMp3 has made player 6
// before the notice arrives, the serials differ and the new track is not reported as ended.
void JCAudioManager::onMp3PlayEnd(uint64_t serial) {
    if (m_pMp3Player && serial == m_nMp3PlayerSerial) m_pMp3Player->onPlayEnd();
}

ALCcontext* JCAudioManager::getOpenALContext() { return m_pWavPlayer ? m_pWavPlayer->getContext() : nullptr; }

// Opens the wav player first and gives null if that fails, while getOpenALContext only returns
// what the player has at the moment.
ALCcontext* JCAudioManager::createOpenALContext() {
    if (!m_pWavPlayer || !m_pWavPlayer->open()) return nullptr;
    return m_pWavPlayer->getContext();
}

OpenALSourceInfo* JCAudioManager::playWav(JCAudioInterface* owner, const std::string& url, bool isOgg) {
    if (!m_pWavPlayer) return nullptr;
    // The script runtime, and with it the file-resource manager, may have been made
    // anew since the last play; the manager outlives them all.
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    m_pWavPlayer->setFileResManager(runtime != nullptr ? runtime->fileResManager() : nullptr);
    return m_pWavPlayer->playAudio(owner, url, isOgg);
}

void JCAudioManager::stopWav(OpenALSourceInfo* source) {
    if (m_pWavPlayer) m_pWavPlayer->stop(source);
}

void JCAudioManager::setWavVolume(OpenALSourceInfo* source, float gain) {
    if (m_pWavPlayer) m_pWavPlayer->setVolume(source, gain);
}

void JCAudioManager::delWav(JCAudioInterface* owner) {
    if (m_pWavPlayer) m_pWavPlayer->delAudio(owner);
}

JCWaveInfo* JCAudioManager::FindWaveInfo(const std::string& url) {
    return m_pWavPlayer ? m_pWavPlayer->FindWaveInfo(url) : nullptr;
}

JCWaveInfo* JCAudioManager::AddWaveInfo(const std::string& url, JCBuffer& bytes, int length, void* owner,
                                        bool isOgg) {
    if (!m_pWavPlayer) return nullptr;
    // No more than the buffer holds is read.
    const int held = length < bytes.length() ? length : bytes.length();
    return m_pWavPlayer->AddWaveInfo(url, reinterpret_cast<unsigned char*>(bytes.m_pPtr), held, nullptr, owner,
                                     isOgg);
}

// Called from onFrame on every third frame, so the end of a sound may be noticed up to three
// frames late.
void JCAudioManager::update() {
    if (m_pWavPlayer) m_pWavPlayer->checkWavePlayEnd();
}

}  // namespace omsa
