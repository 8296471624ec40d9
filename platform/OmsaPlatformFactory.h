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

private:
    OmsaPlatformFactory() = default;
};
