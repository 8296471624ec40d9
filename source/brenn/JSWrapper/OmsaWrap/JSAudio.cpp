/*
 * Plays a script's sound by one of two routes chosen from its source: music is saved as a local
 * file and played by path, an effect is registered as a clip under its source and played by that
 * name. setSrc() picks the route and starts load() where needed; onDownloaded() marks the object
 * ready, stores the bytes and carries out a play that was asked for meanwhile. Saved music paths
 * are shared between objects through ms_vSaveMp3File, so a second object can skip the download.
 * Notices to the script are posted, and the listener is looked up when the notice runs.
 */
#include "brenn/JSWrapper/OmsaWrap/JSAudio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/audio/JCAudioManager.h"
#include "brenn/audio/JCAudioWavPlayer.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/JCBuffer.h"
#include "common/JCFileRes.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "common/fileSystem/JCFileSystem.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

constexpr const char* kSurveyName = "audio";
constexpr int kSurveySize = 534;

IBrennThreadCmdMgr* scriptPoster() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime != nullptr ? runtime->threadCmdMgr() : nullptr;
}

JCFileResManager* fileResManager() {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    return runtime != nullptr ? runtime->fileResManager() : nullptr;
}

// The extension of a source: the text after the last '.', once the source is cut at its
// last '?' and lower-cased.
std::string extensionOf(const std::string& src) {
    // Without a '?' rfind gives npos, the largest size_t, and the minimum keeps the whole text.
    // With one, "snd/A.MP3?v=2" is cut to "snd/A.MP3" and yields "mp3".
    std::string text = src.substr(0, std::min(src.rfind('?'), src.size()));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? std::string() : text.substr(dot + 1);
}

}  // namespace

const JSClassInfo JSAudio::JSCLSINFO = makeJSClassInfo("JSAudio");
std::map<std::string, std::string> JSAudio::ms_vSaveMp3File;

JSAudio::JSAudio() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSAudio::~JSAudio() {
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    // No end notice may reach this object any more; what it plays goes on.
    JCAudioManager* audio = JCAudioManager::GetInstance();
    audio->delWav(this);
    audio->delMp3Obj(this);
    m_kOnEnded.Reset();
    m_kOnCanplay.Reset();
    m_kOnError.Reset();
}

void JSAudio::exportJS() {
    JSCClass<JSAudio>* binding = JSCClass<JSAudio>::getInstance();
    binding->addProperty("autoplay", &JSAudio::getAutoplay, &JSAudio::setAutoplay);
    binding->addProperty("loop", &JSAudio::getLoop, &JSAudio::setLoop);
    binding->addProperty("muted", &JSAudio::getMuted, &JSAudio::setMuted);
    binding->addProperty("src", &JSAudio::getSrc, &JSAudio::setSrc);
    binding->addProperty("volume", &JSAudio::getVolume, &JSAudio::setVolume);
    binding->addProperty("currentTime", &JSAudio::getCurrentTime, &JSAudio::setCurrentTime);
    binding->addMethod("setLoop", &JSAudio::setLoop);
    binding->addMethod("play", &JSAudio::play);
    binding->addMethod("pause", &JSAudio::pause);
    binding->addMethod("stop", &JSAudio::stop);
    binding->addMethod("addEventListener", &JSAudio::addEventListener);
    binding->m_bIsGlobal = false;
    binding->finishImpl("BrennAudio");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSAudio>::reset);
}

void JSAudio::addEventListener(const char* type, JSValueRef fn) {
    const std::string name = type != nullptr ? type : "";
    if (name == "ended") {
        m_kOnEnded.set(1, this, fn);
    } else if (name == "canplaythrough") {
        m_kOnCanplay.set(2, this, fn);
    } else if (name == "error") {
        m_kOnError.set(3, this, fn);
    } else {
        LOGW("JSAudio::addEventListener(%s)尚未支持", name.c_str());
    }
}

// The closure holds a bare pointer, which is used only while the token lives. The listener is read
// when the closure runs, so one added after setting src but before then is still called.
void JSAudio::postCanplay() {
    if (IBrennThreadCmdMgr* poster = scriptPoster()) {
        poster->postToJS(whileAlive(m_kToken.weak(), [self = this] { self->m_kOnCanplay.Call(); }));
    }
}

void JSAudio::postError(int code) {
    if (IBrennThreadCmdMgr* poster = scriptPoster()) {
        poster->postToJS(whileAlive(m_kToken.weak(), [self = this, code] { self->m_kOnError.Call(code); }));
    }
}

void JSAudio::onPlayEnd() {
    if (IBrennThreadCmdMgr* poster = scriptPoster()) {
        poster->postToJS(whileAlive(m_kToken.weak(), [self = this] { self->m_kOnEnded.Call(); }));
    }
}

void JSAudio::setSrc(const char* src) {
    const std::string name = src != nullptr ? src : "";
    if (name == m_sSrc) {
        postCanplay();
        if (m_bAutoplay) play();
        return;
    }
    m_sSrc = name;
    JCAudioManager* audio = JCAudioManager::GetInstance();
    // A clip registered under this source, perhaps by another object, needs no download.
    if (audio->FindWaveInfo(m_sSrc) != nullptr) {
        m_nKind = KIND_EFFECT;
        m_bOgg = extensionOf(m_sSrc) == "ogg";
        m_bReady = true;
        postCanplay();
        if (m_bAutoplay) play();
        return;
    }
    const std::string extension = extensionOf(m_sSrc);
    if (extension == "mp3") {
        m_nKind = KIND_MUSIC;
        auto saved = ms_vSaveMp3File.find(m_sSrc);
        if (saved == ms_vSaveMp3File.end()) {
            load();
            return;
        }
        m_sMusicFile = saved->second;
        std::error_code error;
        // The file may have been removed since it was saved. With an error code the check does not
        // throw, and a failed check counts as missing.
        if (std::filesystem::exists(m_sMusicFile, error)) {
            m_bReady = true;
            postCanplay();
            if (m_bAutoplay || m_bPlayRequested) {
                m_bPlayRequested = false;
                play();
            }
            return;
        }
        LOGW("JSAudio::setSrc music 当前文件不存在,%s", m_sMusicFile.c_str());
        // The stale entry must go before load(): onDownloaded() writes the file only when the
        // source has no entry.
        ms_vSaveMp3File.erase(saved);
        load();
    } else if (extension == "wav" || extension == "ogg") {
        m_nKind = KIND_EFFECT;
        m_bOgg = extension == "ogg";
        // The sound output opens now, while the clip loads, so that the first play starts
        // the sound at once: opening it took tens of milliseconds (more on a loaded
        // machine) that the first sound of a run ended late by.
        audio->createOpenALContext();
        load();
    } else {
        m_nKind = KIND_NONE;
        LOGW("JSAudio::setSrc extname != mp3 && extname != wav && exname != ogg");
    }
}

// Starts a load whose outcome arrives in onDownloaded() or onDownloadErr(). Without a runtime, a
// resource manager or a resource it returns with no notice.
void JSAudio::load() {
    JCFileResManager* manager = fileResManager();
    if (manager == nullptr) return;
    JCFileRes* res = manager->getRes(m_sSrc, 0, 0);
    if (res == nullptr) return;
    std::weak_ptr<int> token = m_kToken.weak();
    // The download can finish after this object is gone, so both callbacks test the token before
    // they touch the object.
    res->setOnReadyCB([this, token](JCResStateDispatcher* d) {
        if (token.lock()) onDownloaded(static_cast<JCFileRes*>(d));
    });
    res->setOnErrorCB([this, token](JCResStateDispatcher*, int code) {
        if (token.lock()) onDownloadErr(code);
    });
}

void JSAudio::onDownloaded(JCFileRes* res) {
    // A result without bytes is ignored: no state changes and no notice is posted.
    if (res == nullptr || res->m_spData == nullptr || res->m_nLen <= 0) return;
    m_bReady = true;
    postCanplay();
    if (m_nKind == KIND_MUSIC) {
        auto saved = ms_vSaveMp3File.find(m_sSrc);
        if (saved == ms_vSaveMp3File.end()) {
            // The file keeps its name, behind the CRC-32 of the whole source, so that
            // sources differing only in their query are kept apart.
            const size_t slash = m_sSrc.find_last_of("/\\");
            std::string file = slash == std::string::npos ? m_sSrc : m_sSrc.substr(slash + 1);
            file = file.substr(0, std::min(file.rfind('?'), file.size()));
            std::string appPath;
            if (JCFileResManager* manager = fileResManager()) {
                if (auto cache = manager->getFileCache()) appPath = cache->getAppPath();
            }
            char hash[16];
            // A CRC-32 takes at most eight hex digits, so with the underscore and the terminator
            // ten of the sixteen bytes are used. "snd/a.mp3?v=2" is saved as the hash, '_' and
            // "a.mp3".
            std::snprintf(hash, sizeof hash, "%x_", JCCachedFileSys::hashRaw(m_sSrc.c_str()));
            const std::string path = appPath + "/" + hash + file;
            JCBuffer bytes(res->m_spData.get(), res->m_nLen, false, false);
            writeFileSync(path.c_str(), bytes, 0);
            m_sMusicFile = path;
            ms_vSaveMp3File[m_sSrc] = path;
        } else {
            // The source has been saved already, for instance by another object that loaded it at
            // the same time; that file is used.
            m_sMusicFile = saved->second;
        }
    } else if (m_nKind == KIND_EFFECT) {
        JCBuffer bytes(res->m_spData.get(), res->m_nLen, false, false);
        // The clip goes under the source name, the key by which setSrc() finds it and play() names
        // it.
        JCAudioManager::GetInstance()->AddWaveInfo(m_sSrc, bytes, res->m_nLen, this, m_bOgg);
    }
    // This comes last because play() needs the saved path or the registered clip. The request is
    // cleared first, so it starts one play.
    if (m_bAutoplay || m_bPlayRequested) {
        m_bPlayRequested = false;
        play();
    }
}

void JSAudio::onDownloadErr(int code) { postError(code); }

void JSAudio::play() {
    // Several early calls leave one flag and so lead to one play.
    if (!m_bReady) {
        m_bPlayRequested = true;
        return;
    }
    JCAudioManager* audio = JCAudioManager::GetInstance();
    if (m_nKind == KIND_EFFECT) {
        m_pCurrentSource = audio->playWav(this, m_sSrc, m_bOgg);
        if (m_pCurrentSource != nullptr) audio->setWavVolume(m_pCurrentSource, m_fVolume);
    } else if (m_nKind == KIND_MUSIC) {
        // There is one music track, so starting this object's music ends whatever track was
        // playing.
        audio->stopMp3();
        const std::string& path = m_sMusicFile.empty() ? m_sSrc : m_sMusicFile;
        // The loop flag is read here, so changing it takes effect at the next play. The start is
        // cut to whole seconds: 2.9 starts at 2.
        audio->playMp3(path.c_str(), m_bLoop ? -1 : 0, static_cast<int>(m_fCurrentTime), this);
    }
}

void JSAudio::pause() {
    if (m_nKind == KIND_MUSIC) {
        JCAudioManager::GetInstance()->pauseMp3();
        return;
    }
    stop();
}

void JSAudio::stop() {
    JCAudioManager* audio = JCAudioManager::GetInstance();
    if (m_nKind == KIND_MUSIC) {
        audio->stopMp3();
        return;
    }
    // A source may have passed to another sound since; the owner check keeps that sound playing.
    if (m_pCurrentSource != nullptr && m_pCurrentSource->m_pOwner == this) {
        audio->stopWav(m_pCurrentSource);
    }
    m_pCurrentSource = nullptr;
}

void JSAudio::setMuted(bool muted) {
    m_bMuted = muted;
    JCAudioManager* audio = JCAudioManager::GetInstance();
    if (m_nKind == KIND_EFFECT) {
        if (m_pCurrentSource != nullptr && m_pCurrentSource->m_pOwner == this) {
            // m_fVolume is left alone, so unmuting restores it: at 0.6, muting sends 0 and
            // unmuting sends 0.6.
            audio->setWavVolume(m_pCurrentSource, muted ? 0.0f : m_fVolume);
        }
    } else if (m_nKind == KIND_MUSIC) {
        audio->setMp3Mute(muted);
    }
}

void JSAudio::setVolume(float volume) {
    m_fVolume = std::clamp(volume, 0.0f, 1.0f);
    // NaN passes the clamp, since every ordering comparison with it is false; it is the one value
    // unequal to itself and becomes silence.
    if (volume != volume) m_fVolume = 0;  // NaN
    JCAudioManager* audio = JCAudioManager::GetInstance();
    if (m_nKind == KIND_EFFECT) {
        if (m_pCurrentSource != nullptr && m_pCurrentSource->m_pOwner == this) {
            audio->setWavVolume(m_pCurrentSource, m_fVolume);
        }
    } else if (m_nKind == KIND_MUSIC) {
        audio->setMp3Volume(m_fVolume);
    }
}

}  // namespace omsa
