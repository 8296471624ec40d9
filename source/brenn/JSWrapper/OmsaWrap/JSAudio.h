#pragma once
// The native half of the script class "BrennAudio", the script's sound object. By the
// extension of its source it is music ("mp3", played one track at a time by the
// platform's music player through the audio manager) or a sound effect ("wav" or
// "ogg", decoded into a clip and played through OpenAL). It loads its file through the
// file resources, saves downloaded music in the application directory for the music
// player, and tells the script "canplaythrough", "ended" and "error".
//
// Script thread only. Every notice is posted to the script thread with the object's
// liveness token, so that a notice for an object collected meanwhile is dropped.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <map>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"
#include "brenn/audio/JCAudioInterface.h"

namespace omsa {

class JCFileRes;
struct OpenALSourceInfo;

class JSAudio : public JsObjBase, public JSObjNode, public JCAudioInterface {
public:
    enum { KIND_NONE = -1, KIND_MUSIC = 0, KIND_EFFECT = 1 };

    JSAudio();
    ~JSAudio() override;

    // Exports the script class "BrennAudio" into the thread's script context.
    static void exportJS();

    // Music sources and the local paths of their saved files, for the process.
    static std::map<std::string, std::string> ms_vSaveMp3File;

    // ---- Properties ----
    bool getAutoplay() { return m_bAutoplay; }
    void setAutoplay(bool on) { m_bAutoplay = on; }
    bool getLoop() { return m_bLoop; }
    void setLoop(bool on) { m_bLoop = on; }
    bool getMuted() { return m_bMuted; }
    void setMuted(bool muted);
    std::string getSrc() { return m_sSrc; }
    void setSrc(const char* src);
    float getVolume() { return m_fVolume; }
    // Clamped to 0 to 1.
    void setVolume(float volume);
    float getCurrentTime() { return m_fCurrentTime; }
    // Where the next music play starts, in seconds; stored only.
    void setCurrentTime(float seconds) { m_fCurrentTime = seconds; }

    // ---- Methods ----
    // Before the source is ready, the play waits for it.
    void play();
    // A sound effect stops (a later play starts it from its beginning); music pauses.
    void pause();
    void stop();
    // "ended", "canplaythrough" or "error"; another type is logged and left.
    void addEventListener(const char* type, JSValueRef fn);

    // The sound has ended (sound effects and music: on the script thread).
    void onPlayEnd() override;

    int getKind() const { return m_nKind; }
    bool isReady() const { return m_bReady; }
    const std::string& getMusicFile() const { return m_sMusicFile; }

    static const JSClassInfo JSCLSINFO;

private:
    void load();
    void onDownloaded(JCFileRes* res);
    void onDownloadErr(int code);
    void postCanplay();
    void postError(int code);

    bool m_bReady = false;
    int32_t m_nKind = KIND_NONE;
    bool m_bOgg = false;
    bool m_bAutoplay = false;
    bool m_bLoop = false;
    bool m_bMuted = false;
    float m_fCurrentTime = 0;
    std::string m_sSrc;
    float m_fVolume = 1.0f;
    std::string m_sMusicFile;
    JSLiveToken m_kToken;
    bool m_bPlayRequested = false;
    JsObjHandleJSC m_kOnEnded;
    JsObjHandleJSC m_kOnCanplay;
    JsObjHandleJSC m_kOnError;
    OpenALSourceInfo* m_pCurrentSource = nullptr;
};

}  // namespace omsa
