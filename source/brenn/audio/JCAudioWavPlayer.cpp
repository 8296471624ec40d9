/*
 * Turns a clip's URL into sound: playAudio finds or decodes the clip, and playAudioFromBuffer
 * copies its PCM into a new OpenAL buffer queued on a pooled source. m_bPlaying marks a source as
 * taken; a play sets it, and it stays set after the sound has ended until checkWavePlayEnd, stop
 * or stopAll clears it. Since OpenAL holds its own copy of the PCM, the clip cache can be emptied
 * while sounds play. Release is final: m_nReleased then keeps open and the source operations from
 * touching OpenAL.
 */
#include "brenn/audio/JCAudioWavPlayer.h"

#include <chrono>
#include <thread>

#include "brenn/audio/JCAudioInterface.h"
#include "brenn/audio/JCOggParser.h"
#include "brenn/audio/JCWaveInfo.h"
#include "brenn/audio/JCWaveParser.h"
#include "common/JCBuffer.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCSystemConfig.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "oskit/AudioDevice.h"

namespace omsa {

// A reference to the configuration's own atomic, so a value the script sets there counts from the
// next collection.
std::atomic<int32_t>& JCAudioWavPlayer::s_nGarbageCollectionTime = JCSystemConfig::s_nGarbageCollectionTime;

namespace {
constexpr int kBatch = 10;
// A source still playing when its buffer is to go is waited for this many times 2 ms.
constexpr int kReleaseWaits = 25;
}  // namespace

JCAudioWavPlayer::JCAudioWavPlayer(JCFileResManager* fileResManager) : m_pFileResManager(fileResManager) {
    m_vSources.reserve(128);
}

// The first call decides: m_bOpenTried is set before anything can fail, so a missing device is
// looked for and logged once, and later plays give up at once.
bool JCAudioWavPlayer::open() {
    if (m_bOpenTried) return m_pContext != nullptr;
    m_bOpenTried = true;
    if (m_nReleased != 0) return false;
    m_pDevice = oskit::AudioDevice::shared();
    if (m_pDevice == nullptr) {
        LOGE("JCAudioWavPlayer: no sound device; sound effects stay silent");
        return false;
    }
    ALCcontext* context = oskit::AudioDevice::createContext(m_pDevice.get());
    if (context == nullptr) {
        LOGE("JCAudioWavPlayer: the sound device gives no context; sound effects stay silent");
        m_pDevice.reset();
        return false;
    }
    // Must come before createOpenALSource, as OpenAL's source and buffer calls act on the current
    // context.
    alcMakeContextCurrent(context);
    m_bOwnsContext = true;
    {
        // Pairs with getContext, which the main thread may call; the pointer is published only
        // once the context is current.
        std::lock_guard<std::mutex> lock(m_kContextLock);
        m_pContext = context;
    }
    // A failure here does not fail open: getOpenALSource tries to grow the pool again when it
    // finds no free source.
    createOpenALSource();
    return true;
}

// With m_bOpenTried already true, open only reports whether there is a context and never opens a
// device; m_bOwnsContext stays false, so Release does not destroy the caller's context.
JCAudioWavPlayer::JCAudioWavPlayer(JCFileResManager* fileResManager, ALCcontext* context)
    : m_pFileResManager(fileResManager), m_pContext(context), m_bOpenTried(true) {
    m_vSources.reserve(128);
    if (m_pContext != nullptr) createOpenALSource();
}

JCAudioWavPlayer::~JCAudioWavPlayer() {
    Release();
    m_kWaveInfos.clear();
}

ALCcontext* JCAudioWavPlayer::getContext() {
    std::lock_guard<std::mutex> lock(m_kContextLock);
    return m_pContext;
}

bool JCAudioWavPlayer::createOpenALSource() {
    if (m_pContext == nullptr || m_nReleased != 0) return false;
    // Growth goes by whole batches, so the pool ends below kMaxSources: 240 + 10 fits into 256,
    // 250 + 10 does not, and 250 sources is the most.
    if (m_vSources.size() + kBatch > static_cast<size_t>(kMaxSources)) return false;
    ALuint names[kBatch] = {};
    // Clears an error left by earlier calls, so that the check below speaks of alGenSources alone.
    alGetError();
    alGenSources(kBatch, names);
    if (alGetError() != AL_NO_ERROR) return false;
    for (ALuint name : names) {
        // Each record is allocated on its own, so the pointers handed to callers stay valid when
        // the vector grows.
        auto info = std::make_unique<OpenALSourceInfo>();
        info->m_nSource = name;
        m_vSources.push_back(std::move(info));
    }
    if (debugLevel() > 2) LOGI("createOpenALSource current num=%d", static_cast<int>(m_vSources.size()));
    return true;
}

// Walks the pool once as a ring from the cursor: with 10 sources and the cursor at 8 it tries 8,
// 9, 0 and on to 7. The cursor may equal the pool's size, which the modulo turns into 0; an empty
// pool skips the loop and goes straight to growing.
OpenALSourceInfo* JCAudioWavPlayer::getOpenALSource() {
    const int n = static_cast<int>(m_vSources.size());
    for (int k = 0; k < n; ++k) {
        const int index = (m_nCursor + k) % n;
        if (!m_vSources[static_cast<size_t>(index)]->m_bPlaying) {
            m_nCursor = index + 1;
            return m_vSources[static_cast<size_t>(index)].get();
        }
    }
    if (createOpenALSource()) {
        m_nCursor = n;
        return m_vSources[static_cast<size_t>(n)].get();
    }
    // OpenAL gives no more sources: the sound started longest ago makes way, its owner
    // hearing of no end.
    OpenALSourceInfo* oldest = nullptr;
    int oldestIndex = 0;
    for (int i = 0; i < n; ++i) {
        OpenALSourceInfo* s = m_vSources[static_cast<size_t>(i)].get();
        // Here every source is taken. m_nStarted rises with each play, so the lowest number is the
        // oldest: of 41, 7 and 19, the source with 7 is reused.
        if (oldest == nullptr || s->m_nStarted < oldest->m_nStarted) {
            oldest = s;
            oldestIndex = i;
        }
    }
    if (oldest != nullptr) {
        oldest->m_pOwner = nullptr;
        m_nCursor = oldestIndex + 1;
    }
    return oldest;
}

// Takes the buffer off the source and deletes it. The order matters: OpenAL does not delete a
// buffer still attached to a source, nor detach one from a playing source. Callers in this class
// stop the source first or have seen it stopped, so the wait is for a source that still reports
// playing.
void JCAudioWavPlayer::releaseOpenAL(OpenALSourceInfo* source) {
    ALint state = 0;
    alGetSourcei(source->m_nSource, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        // The wait is bounded: a source that plays on is stopped, which marks its
        // buffer processed.
        ALint processed = 0;
        for (int i = 0; i < kReleaseWaits; ++i) {
            alGetSourcei(source->m_nSource, AL_BUFFERS_PROCESSED, &processed);
            if (processed >= 1) break;
            LOGI("JCAudioWavPlayer::releaseOpenAL wait buffer");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (processed < 1) alSourceStop(source->m_nSource);
        ALuint unqueued = 0;
        alSourceUnqueueBuffers(source->m_nSource, 1, &unqueued);
    }
    alSourcei(source->m_nSource, AL_BUFFER, 0);
    if (source->m_nBuffer != 0 && alIsBuffer(source->m_nBuffer)) {
        alDeleteBuffers(1, &source->m_nBuffer);
        // With the name cleared, releasing the same source again deletes nothing, even if OpenAL
        // has since given that name to another buffer.
        source->m_nBuffer = 0;
    }
}

OpenALSourceInfo* JCAudioWavPlayer::playAudio(JCAudioInterface* owner, const std::string& url, bool isOgg) {
    JCWaveInfo* clip = FindWaveInfo(url);
    if (clip == nullptr) {
        JCFileRes* res = m_pFileResManager != nullptr ? m_pFileResManager->getRes(url, 0, 0) : nullptr;
        JCBuffer bytes;
        if (res == nullptr || !res->loadFromCache(bytes, false)) {
            LOGE("JCAudioWavPlayer::playAudio load res error");
            return nullptr;
        }
        // The clip gets PCM of its own from the decoder, so the file's bytes may go at the end of
        // this block.
        clip = AddWaveInfo(url, reinterpret_cast<unsigned char*>(bytes.m_pPtr), bytes.length(), nullptr, owner,
                           isOgg);
        if (clip == nullptr) return nullptr;
    }
    // Every play restarts the clip's idle time, which autoGarbageCollection measures.
    clip->m_dLastUse = tmGetCurms();
    return playAudioFromBuffer(owner, reinterpret_cast<const char*>(clip->m_pPCM.get()),
                               static_cast<unsigned>(clip->m_nPCMLength), static_cast<int>(clip->m_nSamplesPerSec),
                               clip->m_nBitsPerSample, clip->m_nChannels);
}

// A cached clip wins and the new bytes are then ignored, so a URL is decoded once while it stays
// cached. The cache owns the result; the returned pointer lasts until the clip is collected or the
// cache cleared.
JCWaveInfo* JCAudioWavPlayer::AddWaveInfo(const std::string& url, unsigned char* bytes, int length, const char* path,
                                          void* owner, bool isOgg) {
    auto found = m_kWaveInfos.find(url);
    if (found != m_kWaveInfos.end() && found->second != nullptr) return found->second.get();
    std::unique_ptr<JCWaveInfo> clip(isOgg ? JCOggParser::GetInstance()->GetWaveInfo(path, bytes, length)
                                           : JCWaveParser::GetInstance()->GetWaveInfoFromBuffer(bytes, length));
    if (clip == nullptr) {
        LOGE("JCAudioWavPlayer::AddWaveInfo wave paser err");
        return nullptr;
    }
    clip->m_sUrl = url;
    clip->m_dLastUse = tmGetCurms();
    clip->m_pOwner = owner;
    JCWaveInfo* kept = clip.get();
    m_kWaveInfos[url] = std::move(clip);
    return kept;
}

OpenALSourceInfo* JCAudioWavPlayer::playAudioFromBuffer(JCAudioInterface* owner, const char* pcm, unsigned length,
                                                        int rate, int bits, int channels) {
    if (!open() || m_nReleased != 0) return nullptr;
    OpenALSourceInfo* source = getOpenALSource();
    if (source == nullptr) return nullptr;
    // The source may be the oldest play, still sounding; stopping it spares releaseOpenAL its
    // wait.
    alSourceStop(source->m_nSource);
    releaseOpenAL(source);
    // Cleared before the steps that can fail, so that a failed play leaves the source free for the
    // next one.
    source->m_bPlaying = false;
    // A source keeps its settings between plays; without this reset a new sound would inherit the
    // gain that setVolume gave the previous one.
    alSourcef(source->m_nSource, AL_PITCH, 1.0f);
    alSourcef(source->m_nSource, AL_GAIN, 1.0f);
    alSourcei(source->m_nSource, AL_LOOPING, AL_FALSE);

    ALenum format = AL_FORMAT_MONO16;
    const bool bitsKnown = bits == 8 || bits == 16;
    if (!bitsKnown) LOGE("JCAudioWavPlayer::playAudioFromBuffer sound bitsPerSample error,only support 8 or 16");
    if (channels == 2) {
        format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    } else if (channels == 1) {
        format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    } else {
        LOGE("JCAudioWavPlayer::playAudioFromBuffer sound channel error");
        format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    // OpenAL takes only whole sample frames.
    const unsigned frame = (format == AL_FORMAT_STEREO16 ? 4u : format == AL_FORMAT_MONO8 ? 1u : 2u);
    // For 16-bit stereo a frame is 4 bytes, so 1003 bytes become 1003 - 3 = 1000.
    const unsigned whole = length - length % frame;

    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        LOGE("JCAudioWavPlayer::playAudioFromBuffer no OpenAL buffer to spare");
        source->m_pOwner = nullptr;
        return nullptr;
    }
    alBufferData(buffer, format, pcm, static_cast<ALsizei>(whole), rate > 0 ? rate : 1);
    alSourceQueueBuffers(source->m_nSource, 1, &buffer);
    source->m_nBuffer = buffer;
    alSourcePlay(source->m_nSource);
    source->m_pOwner = owner;
    source->m_bPlaying = true;
    // Numbers start at 1 and give getOpenALSource the order of plays.
    source->m_nStarted = ++m_nPlays;
    return source;
}

void JCAudioWavPlayer::stop(OpenALSourceInfo* source) {
    // A source whose end was already noticed, or that stopAll silenced, has m_bPlaying false and
    // is left alone.
    if (source == nullptr || !source->m_bPlaying || m_nReleased != 0) return;
    alSourceStop(source->m_nSource);
    releaseOpenAL(source);
    source->m_bPlaying = false;
    source->m_pOwner = nullptr;
}

void JCAudioWavPlayer::setVolume(OpenALSourceInfo* source, float gain) {
    if (source == nullptr || m_nReleased != 0) return;
    alSourcef(source->m_nSource, AL_GAIN, gain);
}

void JCAudioWavPlayer::delAudio(JCAudioInterface* owner) {
    for (auto& source : m_vSources) {
        if (source->m_pOwner == owner) source->m_pOwner = nullptr;
    }
}

JCWaveInfo* JCAudioWavPlayer::FindWaveInfo(const std::string& url) {
    auto found = m_kWaveInfos.find(url);
    return found != m_kWaveInfos.end() ? found->second.get() : nullptr;
}

void JCAudioWavPlayer::checkWavePlayEnd() {
    if (m_nReleased != 0) return;
    for (auto& source : m_vSources) {
        if (!source->m_bPlaying) continue;
        ALint state = 0;
        alGetSourcei(source->m_nSource, AL_SOURCE_STATE, &state);
        // Only a stopped source has ended; a paused one stays taken.
        if (state != AL_STOPPED) continue;
        // The source is released and marked free before its owner is told, so a sound that the
        // owner starts in onPlayEnd can use it.
        releaseOpenAL(source.get());
        source->m_bPlaying = false;
        if (JCAudioInterface* owner = source->m_pOwner) {
            // The owner is forgotten first: what it does when told cannot be told again.
            source->m_pOwner = nullptr;
            owner->onPlayEnd();
        }
    }
}

void JCAudioWavPlayer::autoGarbageCollection() {
    if (m_kWaveInfos.empty()) return;
    const double now = tmGetCurms();
    for (auto it = m_kWaveInfos.begin(); it != m_kWaveInfos.end();) {
        // The limit itself still keeps a clip: at 30000, one idle for 30000 ms stays and one idle
        // for 30001 ms goes.
        if (it->second != nullptr && now - it->second->m_dLastUse > s_nGarbageCollectionTime.load()) {
            it = m_kWaveInfos.erase(it);
        } else {
            ++it;
        }
    }
}

// Leaves the buffers on their sources: the next play on a source frees its buffer through
// releaseOpenAL, or Release does.
void JCAudioWavPlayer::stopAll() {
    if (m_nReleased != 0) return;
    for (auto& source : m_vSources) {
        if (!source->m_bPlaying) continue;
        alSourceStop(source->m_nSource);
        source->m_pOwner = nullptr;
        source->m_bPlaying = false;
    }
}

void JCAudioWavPlayer::ClearAllWaveInfo() { m_kWaveInfos.clear(); }

int32_t JCAudioWavPlayer::soundBytes() const {
    // Summed unsigned because signed overflow is undefined; clips of 1000 and 2000 bytes give 1080
    // + 2080 = 3160.
    uint32_t sum = 0;
    for (const auto& [url, clip] : m_kWaveInfos) sum += static_cast<uint32_t>(clip->m_nPCMLength) + 80u;
    return static_cast<int32_t>(sum);
}

// Tears down in order of dependence: buffers and sources while their context still exists, then
// the context, then the device it was made on. A second call returns at once.
void JCAudioWavPlayer::Release() {
    if (m_nReleased != 0) return;
    if (m_pContext != nullptr) {
        for (auto& source : m_vSources) {
            if (source->m_nBuffer != 0 && alIsBuffer(source->m_nBuffer)) {
                alSourceStop(source->m_nSource);
                alSourcei(source->m_nSource, AL_BUFFER, 0);
                alDeleteBuffers(1, &source->m_nBuffer);
                source->m_nBuffer = 0;
            }
            if (source->m_nSource != 0 && alIsSource(source->m_nSource)) {
                alDeleteSources(1, &source->m_nSource);
                source->m_nSource = 0;
            }
        }
    }
    m_vSources.clear();
    ALCcontext* context = nullptr;
    {
        // The pointer is withdrawn before the context is destroyed, so getContext hands out null
        // from here on.
        std::lock_guard<std::mutex> lock(m_kContextLock);
        context = m_pContext;
        m_pContext = nullptr;
    }
    if (m_bOwnsContext && context != nullptr) {
        // A context must not be current when destroyed; another one that is current is left so.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    m_pDevice.reset();
    m_nReleased = 1;
}

}  // namespace omsa
