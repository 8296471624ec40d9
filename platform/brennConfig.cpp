#include "platform/brennConfig.h"

#include <cstdlib>
#include <memory>

#include "common/util/JCIniFile.h"
#include "common/util/Log.h"
#include "oskit/Home.h"

brennConfig* brennConfig::GetInstance() {
    static brennConfig* const g_pBrennConfig = new brennConfig();
    return g_pBrennConfig;
}

brennConfig::brennConfig() {
    readIni();
    m_sAppVersion = oskit::Bundle::main().infoValue("CFBundleShortVersionString");
    m_sAppLocalVersion = oskit::Bundle::main().infoValue("CFBundleVersion");
    LOGI("当前应用软件版本:%s", m_sAppVersion.c_str());
    LOGI("当前应用Local版本号码：%s", m_sAppLocalVersion.c_str());
}

std::string brennConfig::getResourcePath() const { return oskit::Bundle::main().resourcePath(); }

bool brennConfig::readIni() {
    const std::string path = getResourcePath() + "/config.ini";
    std::unique_ptr<omsa::JCIniFile> ini(omsa::JCIniFile::loadFile(path.c_str()));
    if (!ini) return false;

    auto text = [&](const char* key, std::string& field, const char* missing) {
        if (const char* v = ini->GetValue(key)) {
            field = v;
        } else {
            LOGE("%s", missing);
        }
    };
    auto number = [&](const char* key, int& field, const char* missing) {
        if (const char* v = ini->GetValue(key)) {
            field = std::atoi(v);
            return true;
        }
        LOGE("%s", missing);
        return false;
    };
    auto flag = [&](const char* key, bool& field, const char* missing) {
        int n = 0;
        if (number(key, n, missing)) field = n > 0;
    };

    text("gameID", m_sGameID, "读取ini gameID 错误");
    text("platformClassName", m_sPlatformClassName, "读取ini PlatformClassName 错误");
    text("backgroundColor", m_sBackgroundcolor, "读取ini backgroundColor 错误");
    flag("checkNetwork", m_bCheckNetwork, "读取ini checkNetworkd 错误");
    int orientation = m_nOrientationType.load();
    if (number("orientation", orientation, "读取ini orientation错误") && orientation < 1) {
        LOGE("读取ini orientation 错误");
    }
    m_nOrientationType.store(orientation);
    number("loginType", m_nLoginType, "读取ini loginType错误");
    number("enterPlatformType", m_nEnterPlatformType, "读取ini enterPlatformType错误");
    text("Omsa8Url", m_sOmsa8Url, "读取ini Omsa8Url错误");
    flag("notification", m_bNotification, "读取ini notification 错误");
    flag("assistantTouch", m_bShowAssistantTouch, "读取ini assistantTouch 错误");
    return true;
}
