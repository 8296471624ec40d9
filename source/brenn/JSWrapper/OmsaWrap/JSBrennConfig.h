#pragma once
// The native half of the script's global object "brennConfig": facts about the device
// and the application, and the engine settings the script may change. The settings live
// outside this object (the system configuration record, statics of the classes that read
// them, the download manager, the input dispatcher, records in the render command
// stream), so they outlast it: the object belongs to its script wrapper and dies with
// the script context, and the next context's export makes a new one.
//
// Every member runs on the script thread.
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSBrennConfig : public JsObjBase, public JSObjNode {
public:
    // The one instance, created on first use.
    static JSBrennConfig* getInstance();
    ~JSBrennConfig() override;

    // Registers the members and binds the instance as the global "brennConfig".
    void exportJS();

    // The engine object's local-storage directory; "" when there is no engine object.
    static const char* getLocalStoragePath();
    // The platform's OS version; not visible to scripts.
    float getCurrentDeviceSystemVersion();

    // ---- Properties ----
    bool getSupportTextureCustomData() { return true; }
    int getGLCaps();
    const char* getParamExt();
    // The URL case rule of the script runtime's file resources.
    bool getUrlIgnoreCase();
    void setUrlIgnoreCase(bool ignore);
    int getMaxTextureMemSize();
    // Only while no GPU memory is in use; otherwise logs an error and keeps the limit.
    void setMaxTextureMemSize(int bytes);
    int getPushAtlasLimitSize();
    void setPushAtlasLimitSize(int size);
    int getAtlasNum();
    void setAtlasNum(int count);
    bool getLocalizable();
    void setLocalizable(bool on);
    bool getUseAndroidSystemFont();
    void setUseAndroidSystemFont(bool on);

    // ---- Queries ----
    std::string getStoragePath();
    float getTotalMem();
    int getUsedMem();
    int getAvalidMem();
    float getScreenInch();
    float getScreenScaleW() { return m_fScreenScaleW; }
    float getScreenScaleH() { return m_fScreenScaleH; }
    int getNetworkType();
    const char* getRuntimeVersion() { return "ios-brenn5-1.0.8"; }
    const char* getOS() { return "Brenn-ios"; }
    const char* getBrowserInfo() { return "Brenn-ios"; }
    const char* getAppVersion();
    const char* getAppLocalVersion();
    const char* getGuid();
    const char* getDeviceModel();
    const char* getDeviceInfo();
    float getSystemVersion() { return 7.0f; }
    bool getIsPlug();
    // Whether touches are collected and delivered once per frame.
    bool getTouchMode();

    // ---- Settings ----
    void setTouchMoveRange(float) {}
    void setScreenOrientation(int code);
    void setScreenScale(float w, float h, float tx, float ty);
    void setDownloadTryNum(int first, int second);
    void setDownloadPathReplace(const char* from, const char* to);
    void setDownloadTail(int mode, const char* text);
    void setDownloadNoResponseTimeout(int ms);
    void setDownloadReplaceExt(const char*, const char*) {}
    void setDownloadIgnoreCRLR(bool) {}
    void addChkIgnoreChksumExt(const char*) {}
    void clearChkIgnoreChksumExt() {}
    void setDownloadUnmask(const char* ext, unsigned int key, int length);
    void resetDownloadUnmask();
    // The name of the version parameter file resources recognise; empty or null: none.
    void setDownloadVersionString(const char* name);
    void setLimitFPS(int fps);
    void setMouseFrame(double ms);
    void setSlowFrame(bool slow);
    void setCurlProxy(const char* proxy);
    void setWebsocketProxy(const char* proxy);
    void setTouchMode(bool on);
    void setTransparentMode();
    void setDebugLevel(int level);
    void setImageReleaseSpaceTime(int ms);
    void enableMemorySurvey(bool on);
    void printAllMemorySurvey(const char* dir);
    void showInternalPerfBar(int on, float scale);
    void useChoreographer(int);
    void setGraphicsTextBaseLine(int type);
    void test_sleep(int ms);
    void setImageMisoperationWarningTime(int ms);
    void setDownloadConnTimeout(int seconds);
    void setDownloadOptTimeout(int seconds);
    void enableEncodeURI(bool on);
    void setSoundGarbageCollectionTime(int ms);

    static const JSClassInfo JSCLSINFO;
    static JSBrennConfig* ms_pInstance;

private:
    JSBrennConfig();

    // The texts the last call of each query returned; they stay valid until the next
    // call of the same query.
    std::string m_sGuid;
    std::string m_sDeviceModel;
    std::string m_sDeviceInfo;
    std::string m_sAppVersion;
    std::string m_sAppLocalVersion;
    // The last setScreenScale.
    float m_fScreenScaleW = 1.0f;
    float m_fScreenScaleH = 1.0f;
    float m_fTranslateX = 0.0f;
    float m_fTranslateY = 0.0f;
};

}  // namespace omsa
