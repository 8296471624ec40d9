#pragma once
namespace omsa {

// The owner of a sound (the script's audio object): told when what it plays has ended.
class JCAudioInterface {
public:
    virtual ~JCAudioInterface() = default;
    // Script thread for music (the audio manager carries the end there).
    virtual void onPlayEnd() = 0;
};

}  // namespace omsa
