#pragma once
// Creates the platform object of the platform channel from the class name config.ini
// gives, and lets that object choose where the channel keeps its data files. Only classes
// registered in oskit::ClassRegistry can be created, and only those that implement
// OmsaPlatformInterface count as platform objects.
#include <memory>
#include <string>

#include "platform/OmsaPlatformInterface.h"

class OmsaPlatformFactory {
public:
    // The single instance, created on the first call.
    static OmsaPlatformFactory* GetInstance();

    // A new object of the class of that name (its initialiser run); null when no such
    // class is registered, it cannot be created, or it is no platform object.
    std::shared_ptr<OmsaPlatformInterface> CreateInterface(const std::string& className);
    // Sets the directory of the platform channel's data files, for the whole process.
    void setCacheDir(const char* dir);
    // Any thread: the text of the platform channel's local-information file ("cpinfo")
    // for the running game, and writing it, through the running script generation's
    // market object (the script's brennMarket.getLocalInfo and writeLocalInfo). Empty,
    // and nothing written, while no script runs or the game has no place yet (no page
    // URL or no data directory). A null text writes the empty text.
    std::string getLocalInfoFromCache();
    void writeLocalInfoToCache(const char* text);

private:
    OmsaPlatformFactory() = default;
};
