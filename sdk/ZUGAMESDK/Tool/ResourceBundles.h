#pragma once
// Where the SDK's resource bundles are found: the pictures of the platform's screens
// ("VURIZ.bundle") and of the game SDK facade's views ("ZUGAMESDK.bundle"). An
// application that ships its own copy in its bundle, as an iOS application ships the
// framework's, has it used; else the copy installed beside libZUGAMESDK.so (the build
// puts every bundle of sdk/ZUGAMESDK/Resources there), so that a game needs no copy of
// its own. Any thread.
#include <string>

class ResourceBundles {
public:
    // The folder NAME.bundle: the main bundle's, else the library's; "" when neither has
    // one.
    static std::string path(const std::string& name);
    // The name oskit::Image::named takes for the picture NAME of the bundle found by
    // path(bundle): the main bundle's copy names it within the main bundle
    // ("BUNDLE.bundle/NAME"), the library's by its whole path; "" when neither has one.
    static std::string imageName(const std::string& bundle, const std::string& name);
    // The folder that holds libZUGAMESDK.so; "" when it cannot be told.
    static const std::string& libraryDirectory();
};
