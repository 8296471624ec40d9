#pragma once
// Plays sound effects (WAVE and OGG clips) through OpenAL: it owns a context on the
// process's sound output (oskit/AudioDevice.h, where the music plays too), a pool of
// sources that grows ten at a time and is handed out in turn, and the cache of decoded
// clips by URL. Each play uploads the clip's PCM into a new buffer on a free source.
// The script frame polls the sources for their end (telling the sound's owner) and
// drops clips unplayed for a while.
//
// One player, owned by the audio manager; script thread only. The context is also read
// on the main thread (audio interruptions), under its lock.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace omsa {

class JCAudioInterface;
class JCFileResManager;
class JCWaveInfo;

// One pooled source.
struct OpenALSourceInfo {
    ALuint m_nSource = 0;
    ALuint m_nBuffer = 0;  // queued on the source; 0 when none
    bool m_bPlaying = false;
    JCAudioInterface* m_pOwner = nullptr;  // told of the end; borrowed, may be null
    uint64_t m_nStarted = 0;               // order of the last play: the oldest is reused first
};

class JCAudioWavPlayer {
public:
    // Milliseconds a clip may stay unplayed before the collection drops it: the value
    // the script sets through its configuration object (30000 at start).
    static std::atomic<int32_t>& s_nGarbageCollectionTime;
    // The pool stops growing at this many sources; then the oldest play is cut.
    static constexpr int kMaxSources = 256;

    // The sound device is opened by open() (a sound effect's source opens it as its clip
    // loads), or by the first play: an engine that plays no sound effect keeps no device
    // (and no mixing thread of OpenAL's).
    explicit JCAudioWavPlayer(JCFileResManager* fileResManager);
    // Plays into a context made by the caller (borrowed, current for the process).
    JCAudioWavPlayer(JCFileResManager* fileResManager, ALCcontext* context);
    ~JCAudioWavPlayer();
    JCAudioWavPlayer(const JCAudioWavPlayer&) = delete;
    JCAudioWavPlayer& operator=(const JCAudioWavPlayer&) = delete;

    // Plays the clip of url, decoding it first (from the local cache) when it is not
    // cached; null when it cannot.
    OpenALSourceInfo* playAudio(JCAudioInterface* owner, const std::string& url, bool isOgg);
    // The cached clip of url, or a newly decoded and cached one, or null.
    JCWaveInfo* AddWaveInfo(const std::string& url, unsigned char* bytes, int length, const char* path, void* owner,
                            bool isOgg);
    // Plays raw PCM on a free source; null when there is no device or no source.
    OpenALSourceInfo* playAudioFromBuffer(JCAudioInterface* owner, const char* pcm, unsigned length, int rate,
                                          int bits, int channels);
    // Stops a playing source and frees its buffer; no end notice.
    void stop(OpenALSourceInfo* source);
    void setVolume(OpenALSourceInfo* source, float gain);
    // Forgets owner on every source: its sounds play on and it hears of no end.
    void delAudio(JCAudioInterface* owner);
    JCWaveInfo* FindWaveInfo(const std::string& url);
    // Every source marked playing whose sound has stopped is freed, and its owner told.
    void checkWavePlayEnd();
    // Drops the clips unplayed for longer than s_nGarbageCollectionTime.
    void autoGarbageCollection();
    // Stops every playing source at once, without end notices.
    void stopAll();
    void ClearAllWaveInfo();
    // Deletes all buffers and sources and the context it made, and lets the sound output
    // go.
    void Release();

    // Once: opens the process's sound output and a context on it, made current for the
    // process, and creates the first ten sources. False, logged, when no output opens (no
    // OpenAL): then every play returns null and every other operation does nothing.
    bool open();
    // Where playAudio reads files not yet cached from; borrowed, may be null.
    void setFileResManager(JCFileResManager* manager) { m_pFileResManager = manager; }
    // Any thread: the context sounds play in; null without a sound device.
    ALCcontext* getContext();
    const std::vector<std::unique_ptr<OpenALSourceInfo>>& sources() const { return m_vSources; }
    int cursor() const { return m_nCursor; }
    size_t cachedClips() const { return m_kWaveInfos.size(); }
    // The memory report's figure for the cached clips: each clip's PCM bytes plus 80,
    // summed in 32-bit arithmetic that wraps as the report's fields do.
    int32_t soundBytes() const;

private:
    // Adds ten sources; false when OpenAL gives none (its limit) or the pool is full.
    bool createOpenALSource();
    OpenALSourceInfo* getOpenALSource();
    void releaseOpenAL(OpenALSourceInfo* source);

    std::unordered_map<std::string, std::unique_ptr<JCWaveInfo>> m_kWaveInfos;
    JCFileResManager* m_pFileResManager;
    std::mutex m_kContextLock;
    // The process's sound output (shared with the music); null when the context is
    // borrowed.
    std::shared_ptr<ALCdevice> m_pDevice;
    ALCcontext* m_pContext = nullptr;  // guarded by m_kContextLock
    bool m_bOwnsContext = false;
    bool m_bOpenTried = false;
    std::vector<std::unique_ptr<OpenALSourceInfo>> m_vSources;
    int m_nCursor = 0;
    int m_nReleased = 0;
    uint64_t m_nPlays = 0;
};

}  // namespace omsa
