#pragma once
// The platform's music player: plays one background-music file at a time for the
// engine's audio manager with the system audio player (oskit::AudioPlayer), and carries
// the end of a track back to the engine. The runtime host creates one before the
// engine starts and keeps it. Main thread: the music bridge posts every call here.
#include <cstdint>
#include <memory>
#include <string>

#include "oskit/AudioPlayer.h"

class JCMp3Player : public oskit::AudioPlayerDelegate {
public:
    JCMp3Player() = default;
    // A playing player is stopped first.
    ~JCMp3Player() override;
    JCMp3Player(const JCMp3Player&) = delete;
    JCMp3Player& operator=(const JCMp3Player&) = delete;

    // Stops the current track when it plays, then plays the file from currentTime
    // seconds with loops extra passes (negative: until stopped), at the volume set last
    // (so that the music stays silent while it is muted). Its end goes to the engine's
    // music player named by owner (the audio manager's serial of the player that
    // asked). A file that cannot be played is logged and leaves no player: the later
    // calls then do nothing.
    void playMp3(const std::string& path, int loops, float currentTime, uint64_t owner);
    void stopMp3();
    void pauseMp3();
    // Plays on from where it was paused.
    void resumeMp3();
    // The current track's volume, and that of the tracks to come.
    void setVolume(float volume);

    // The track has ended: its end is posted to the script thread, where it reaches the
    // engine's music player that started it, while that player still exists.
    void audioPlayerDidFinishPlaying(oskit::AudioPlayer& player, bool successfully) override;
    // Logged; nothing else.
    void audioPlayerDecodeErrorDidOccur(oskit::AudioPlayer& player, const std::string& error) override;

    // The current system player; null before the first play and after a file that
    // could not be played.
    std::shared_ptr<oskit::AudioPlayer> m_pPlayer;

private:
    uint64_t m_nOwner = 0;  // the engine's music player of the current track
    float m_fVolume = 1.0f;
};
