#pragma once
// The engine's music player: keeps the listener (the script audio object that plays)
// and the volume, and hands every operation to the platform's music player through the
// platform bridge. The audio manager makes one for every track and deletes it with the next.
// Script thread.
#include "brenn/audio/JCMp3Interface.h"

namespace omsa {

class JCAudioMp3Player : public JCMp3Interface {
public:
    // No listener; the volume to keep (the music's volume when the audio manager makes
    // it, so that unmuting a track started muted restores that).
    explicit JCAudioMp3Player(float volume = 1.0f) : m_fVolume(volume) {}

    void play(const char* path, int loops, float startTime, JCAudioInterface* listener) override;
    void delAudio(JCAudioInterface* listener) override;
    void pause() override;
    // Forgets the listener first: a stopped track reports no end.
    void stop() override;
    void resume() override;
    // Keeps the volume and sets it on the platform's player.
    void setVolume(float volume) override;
    // Muting sets the platform's volume to 0 and keeps the volume; unmuting sets the
    // kept volume again.
    void setMute(bool mute) override;
    void onPlayEnd() override;

    JCAudioInterface* m_pListener = nullptr;  // borrowed; null when nobody is to be told
    float m_fVolume = 1.0f;
};

}  // namespace omsa
