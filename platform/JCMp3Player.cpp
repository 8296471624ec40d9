#include "platform/JCMp3Player.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/audio/JCAudioManager.h"
#include "common/util/Log.h"
#include "platform/brennRuntime.h"

JCMp3Player::~JCMp3Player() {
    if (m_pPlayer) m_pPlayer->stop();
}

void JCMp3Player::playMp3(const std::string& path, int loops, float currentTime, uint64_t owner) {
    // The track that plays (or is paused) ends here; no end is reported for it.
    if (m_pPlayer) m_pPlayer->stop();
    std::string error;
    m_pPlayer = oskit::AudioPlayer::initWithContentsOfURL(path, &error);
    m_nOwner = owner;
    if (!m_pPlayer) {
        LOGE("JCMp3Player: cannot play %s: %s", path.c_str(), error.c_str());
        return;
    }
    m_pPlayer->setDelegate(this);
    m_pPlayer->setVolume(m_fVolume);
    m_pPlayer->setNumberOfLoops(loops);
    m_pPlayer->setCurrentTime(currentTime);
    if (!m_pPlayer->prepareToPlay() || !m_pPlayer->play()) {
        LOGE("JCMp3Player: cannot play %s: %s", path.c_str(), m_pPlayer->lastError().c_str());
    }
}

void JCMp3Player::stopMp3() {
    if (m_pPlayer) m_pPlayer->stop();
}

void JCMp3Player::pauseMp3() {
    if (m_pPlayer) m_pPlayer->pause();
}

void JCMp3Player::resumeMp3() {
    if (m_pPlayer) m_pPlayer->play();
}

void JCMp3Player::setVolume(float volume) {
    m_fVolume = volume;
    if (m_pPlayer) m_pPlayer->setVolume(volume);
}

void JCMp3Player::audioPlayerDidFinishPlaying(oskit::AudioPlayer& player, bool) {
    // Only the current track's end counts; an earlier player's cannot come any more.
    if (&player != m_pPlayer.get()) return;
    omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime();
    if (runtime == nullptr) return;
    // The audio manager and its players belong to the script thread, which may have
    // replaced the player by now: the serial tells whether it is still the one.
    runtime->scriptThread().post([owner = m_nOwner] { omsa::JCAudioManager::GetInstance()->onMp3PlayEnd(owner); });
}

void JCMp3Player::audioPlayerDecodeErrorDidOccur(oskit::AudioPlayer&, const std::string& error) {
    LOGE(">>>>>ios mp3 player audioPlayerDecodeErrorDidOccur error=%s", error.c_str());
}
