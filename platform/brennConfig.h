#pragma once
// The application's fixed settings: config.ini in the root of the bundle and the two
// version strings of the bundle, read once and kept for the whole process. Written
// only while the first GetInstance runs (main thread) and afterwards only the
// orientation mask, on the main thread (atomic, as any thread may read it); other
// threads read the rest without a lock.
#include <atomic>
#include <string>

class brennConfig {
public:
    // The single instance, created and filled on the first call.
    static brennConfig* GetInstance();

    // Sets the defaults, reads config.ini and the bundle's version strings.
    brennConfig();
    // Reads resource path + "/config.ini"; false when the file cannot be read, every
    // field then keeps its value.
    bool readIni();
    std::string getResourcePath() const;

    // Strings: empty means absent.
    std::string m_sPlatformClassName;
    std::string m_sAppVersion;
    std::string m_sAppLocalVersion;
    std::string m_sOmsa8Url;
    std::string m_sBackgroundcolor = "#FFFFFF";
    std::string m_sGameID;
    bool m_bCheckNetwork = true;
    bool m_bNotification = false;
    bool m_bShowAssistantTouch = false;
    // The bits of the orientation mask: portrait, upside down and the two landscapes.
    static constexpr int kPortraitOrientations = 2 | 4;
    static constexpr int kLandscapeOrientations = 8 | 16;
    static constexpr int kAnyOrientation = kPortraitOrientations | kLandscapeOrientations;
    // Allowed interface orientations: 2 portrait, 4 upside down, 8 and 16 landscape. A
    // config.ini value that allows none of them is read as all four.
    std::atomic<int> m_nOrientationType{kAnyOrientation};
    int m_nLoginType = 0;
    int m_nEnterPlatformType = 0;
};
