#include "platform/brennConfig.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

namespace {

// The keys config.ini has; any other line is said once and not read.
constexpr const char* kKeys[] = {"gameID",    "platformClassName", "backgroundColor", "checkNetwork", "orientation",
                                 "loginType", "enterPlatformType", "Omsa8Url",        "notification", "assistantTouch"};

// A whole number: digits after an optional sign.
bool isWholeNumber(const char* text) {
    if (*text == '-' || *text == '+') ++text;
    if (*text == 0) return false;
    for (; *text != 0; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// The key that differs from name only in case, or null.
const char* keyInOtherCase(const char* name) {
    for (const char* key : kKeys) {
        if (strcasecmp(key, name) == 0) return key;
    }
    return nullptr;
}

// Says what in the file is not read as its writer may have meant: lines that name no key,
// keys given twice or without a value, and a line too long to read.
void reportLines(const omsa::JCIniFile& ini) {
    for (const omsa::JCIniFile::_Pair_t* pair : ini.pairs()) {
        const omsa::JCIniFile::_Pair_t* first = ini.FindPair(pair->name);
        if (first != pair) {
            LOGE("config.ini line %d: %s is given again: only line %d counts", pair->line, pair->name, first->line);
        } else if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* key) {
                       return std::strcmp(key, pair->name) == 0;
                   }) == std::end(kKeys)) {
            if (!pair->hasEquals) {
                LOGE("config.ini line %d: \"%s\" has no \"=\": the line is not read", pair->line, pair->name);
            } else if (const char* meant = keyInOtherCase(pair->name)) {
                LOGE(
                    "config.ini line %d: \"%s\" is no key of config.ini (keys are written as \"%s\"): the line is "
                    "not read",
                    pair->line, pair->name, meant);
            } else {
                LOGE("config.ini line %d: \"%s\" is no key of config.ini: the line is not read", pair->line,
                     pair->name);
            }
        } else if (pair->value == nullptr) {
            LOGE("config.ini line %d: %s has no value", pair->line, pair->name);
        }
    }
    if (ini.LongLine() != 0) {
        LOGE("config.ini line %d is longer than %d bytes: it and the lines after it are not read", ini.LongLine(),
             omsa::JCIniFile::kLineBufferSize - 1);
    }
}

}  // namespace

bool brennConfig::readIni() {
    const std::string path = getResourcePath() + "/config.ini";
    std::unique_ptr<omsa::JCIniFile> ini(omsa::JCIniFile::loadFile(path.c_str()));
    if (!ini) return false;
    reportLines(*ini);

    auto text = [&](const char* key, std::string& field, const char* missing) {
        if (const char* v = ini->GetValue(key)) {
            field = v;
        } else {
            LOGE("%s", missing);
        }
    };
    // Numbers are read as their leading digits; a value that is more (or no number at
    // all) is said with its line.
    auto number = [&](const char* key, int& field, const char* missing) {
        const omsa::JCIniFile::_Pair_t* pair = ini->FindPair(key);
        if (pair == nullptr || pair->value == nullptr) {
            LOGE("%s", missing);
            return false;
        }
        field = std::atoi(pair->value);
        if (!isWholeNumber(pair->value)) {
            LOGE("config.ini line %d: %s=%s is not a whole number: %d is used", pair->line, key, pair->value, field);
        }
        return true;
    };
    auto flag = [&](const char* key, bool& field, const char* missing) {
        int n = 0;
        if (number(key, n, missing)) field = n > 0;
    };

    text("gameID", m_sGameID, "读取ini gameID 错误");
    text("platformClassName", m_sPlatformClassName, "读取ini PlatformClassName 错误");
    text("backgroundColor", m_sBackgroundcolor, "读取ini backgroundColor 错误");
    flag("checkNetwork", m_bCheckNetwork, "读取ini checkNetworkd 错误");
    // A mask that allows none of the four orientations (below 1, or only other bits)
    // would leave the game no screen: it plays with the default, all four.
    int orientation = m_nOrientationType.load();
    if (number("orientation", orientation, "读取ini orientation错误")) {
        if (orientation < 1) LOGE("读取ini orientation 错误");
        if (orientation < 1 || (orientation & kAnyOrientation) == 0) {
            LOGE(
                "config.ini line %d: orientation=%s allows no orientation: the value adds up those allowed, "
                "2 portrait, 4 upside down, 8 and 16 landscape; the game plays with %d, all four",
                ini->FindPair("orientation")->line, ini->GetValue("orientation"), kAnyOrientation);
            orientation = kAnyOrientation;
        }
    }
    m_nOrientationType.store(orientation);
    number("loginType", m_nLoginType, "读取ini loginType错误");
    number("enterPlatformType", m_nEnterPlatformType, "读取ini enterPlatformType错误");
    text("Omsa8Url", m_sOmsa8Url, "读取ini Omsa8Url错误");
    flag("notification", m_bNotification, "读取ini notification 错误");
    flag("assistantTouch", m_bShowAssistantTouch, "读取ini assistantTouch 错误");
    return true;
}
