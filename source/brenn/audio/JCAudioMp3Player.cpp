/*
 * Relays music operations to the platform bridge, and keeps the listener that onPlayEnd tells and
 * the volume that unmuting restores.
 */
#include "brenn/audio/JCAudioMp3Player.h"

#include "brenn/JCPlatformBridge.h"
#include "brenn/audio/JCAudioInterface.h"

namespace omsa {

void JCAudioMp3Player::play(const char* path, int loops, float startTime, JCAudioInterface* listener) {
    m_pListener = listener;
    platformBridge().playMp3(path, loops, startTime);
}

void JCAudioMp3Player::delAudio(JCAudioInterface* listener) {
    if (m_pListener == listener) m_pListener = nullptr;
}

void JCAudioMp3Player::pause() { platformBridge().pauseMp3(); }

void JCAudioMp3Player::stop() {
    m_pListener = nullptr;
    platformBridge().stopMp3();
}

void JCAudioMp3Player::resume() { platformBridge().resumeMp3(); }

void JCAudioMp3Player::setVolume(float volume) {
    m_fVolume = volume;
    platformBridge().setMp3Volume(volume);
}

void JCAudioMp3Player::setMute(bool mute) {
    if (mute) {
        // setVolume(0) overwrites the kept volume, so it is saved around the call: from 0.6, the
        // platform gets 0 and m_fVolume ends at 0.6 again, ready for unmuting.
        const float kept = m_fVolume;
        setVolume(0);
        m_fVolume = kept;
    } else {
        setVolume(m_fVolume);
    }
}

void JCAudioMp3Player::onPlayEnd() {
    if (m_pListener != nullptr) m_pListener->onPlayEnd();
}

}  // namespace omsa
