#pragma once
// The music player behind the audio manager: one track at a time, played by the
// platform. The audio manager owns it and calls it on the script thread; it deletes a
// player through this interface, so a player is destroyed whole.
namespace omsa {

class JCAudioInterface;

class JCMp3Interface {
public:
    virtual ~JCMp3Interface() = default;
    // Plays the file from startTime seconds; loops counts the extra passes (negative:
    // until stopped). The listener is told of the end; it is borrowed and may be null.
    virtual void play(const char* path, int loops, float startTime, JCAudioInterface* listener) = 0;
    // Forgets the listener when it is this one.
    virtual void delAudio(JCAudioInterface* listener) = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void resume() = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setMute(bool mute) = 0;
    // The track has ended: the listener, when there is one, hears of it.
    virtual void onPlayEnd() = 0;
};

}  // namespace omsa
