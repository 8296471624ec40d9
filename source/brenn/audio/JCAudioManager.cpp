#include "brenn/audio/JCAudioManager.h"

#include <AL/alc.h>

#include "brenn/audio/JCAudioMp3Player.h"
#include "common/util/Log.h"

namespace omsa {

std::atomic<JCAudioManager*> JCAudioManager::m_sAudioManager{nullptr};
std::mutex JCAudioManager::m_mutex;

JCAudioManager* JCAudioManager::GetInstance() {
    if (JCAudioManager* manager = m_sAudioManager.load(std::memory_order_acquire)) return manager;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sAudioManager.load(std::memory_order_relaxed) == nullptr) {
        m_sAudioManager.store(new JCAudioManager(), std::memory_order_release);
    }
    return m_sAudioManager.load(std::memory_order_relaxed);
}

JCAudioManager::JCAudioManager() { createMp3player(); }

void JCAudioManager::ClearAllWork() {
    if (JCAudioManager* manager = m_sAudioManager.load(std::memory_order_acquire)) manager->m_bMp3Mute = false;
}

void JCAudioManager::createMp3player() {
    // The new player keeps the music's volume: a track started muted is unmuted to it.
    m_pMp3Player = std::make_unique<JCAudioMp3Player>(m_fMp3Volume);
    ++m_nMp3PlayerSerial;
}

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
    m_fMp3Volume = volume;
    if (m_pMp3Player) m_pMp3Player->setVolume(volume);
}

void JCAudioManager::delMp3Obj(JCAudioInterface* owner) {
    if (m_pMp3Player) m_pMp3Player->delAudio(owner);
}

void JCAudioManager::onMp3PlayEnd(uint64_t serial) {
    if (m_pMp3Player && serial == m_nMp3PlayerSerial) m_pMp3Player->onPlayEnd();
}

ALCcontext* JCAudioManager::getOpenALContext() {
    std::lock_guard<std::mutex> lock(m_kOpenALLock);
    return m_pOpenALContext;
}

ALCcontext* JCAudioManager::createOpenALContext() {
    std::lock_guard<std::mutex> lock(m_kOpenALLock);
    if (m_bOpenALTried) return m_pOpenALContext;
    m_bOpenALTried = true;
    m_pOpenALDevice = alcOpenDevice(nullptr);
    if (m_pOpenALDevice == nullptr) {
        LOGE("JCAudioManager: no sound device; sound effects stay silent");
        return nullptr;
    }
    m_pOpenALContext = alcCreateContext(m_pOpenALDevice, nullptr);
    if (m_pOpenALContext == nullptr) {
        LOGE("JCAudioManager: the sound device gives no context; sound effects stay silent");
        return nullptr;
    }
    alcMakeContextCurrent(m_pOpenALContext);
    return m_pOpenALContext;
}

}  // namespace omsa
