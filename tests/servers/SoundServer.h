#pragma once
// A loopback server of the sounds a sound test plays: a sound effect at /beep.wav (a mono
// tone) and music at /theme.mp3 (a stereo tone; the music player reads a file by its
// bytes, and no MPEG encoder is at hand to make a tone, so it is a WAVE under an .mp3
// name). A test that includes this includes <httplib.h> too.
#include "servers/LoopbackServer.h"
#include "support/SoundFiles.h"

namespace omsa_test {

inline void serveSounds(LoopbackServer& server, double effectSeconds, double musicSeconds) {
    const std::string effect = waveBytes(22050, 1, 16, effectSeconds);
    const std::string music = waveBytes(44100, 2, 16, musicSeconds);
    server.http().Get("/beep.wav", [effect](const httplib::Request&, httplib::Response& res) {
        res.set_content(effect, "audio/wav");
    });
    server.http().Get("/theme.mp3", [music](const httplib::Request&, httplib::Response& res) {
        res.set_content(music, "audio/mpeg");
    });
}

}  // namespace omsa_test
