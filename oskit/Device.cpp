// The device and the screen (stand in for UIDevice and UIScreen); see Device.h.
#include "oskit/Device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "oskit/Home.h"
#include "oskit/NotificationCenter.h"
#include "oskit/TemporaryFile.h"

namespace oskit {

namespace {

// Guards the values below and also the vendor identifier's file. It is not recursive, so code that
// holds it must not call a getter or setter of Device or Screen that takes it again.
std::mutex g_lock;
int g_orientation = 0;  // guarded by g_lock
std::string g_systemVersion = "12.0";  // guarded by g_lock
double g_width = 1024, g_height = 768;  // guarded by g_lock
double g_scale = 1;                      // guarded by g_lock
double g_safeAreaBottom = 0;             // guarded by g_lock

// Fills 16 bytes at random, then overwrites the bits that mark the kind of UUID: a byte 6 of 0xAB
// becomes 0x4B, a byte 8 of 0xFF becomes 0xBF.
std::string newUuid() {
    std::random_device rd;
    unsigned char b[16];
    for (auto& c : b) c = static_cast<unsigned char>(rd() & 0xFF);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 digits, 4 dashes and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// Checks the shape only: 36 characters, dashes at the four fixed places, hexadecimal digits
// elsewhere. Lower case passes too, and the version and variant bits are not looked at.
bool looksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// The member pointer picks which array of utsname to copy; its type carries the length 65 that
// these arrays have on Linux. A failed uname gives an empty text.
std::string unameField(char (utsname::*field)[65]) {
    struct utsname u {};
    if (uname(&u) != 0) return std::string();
    return std::string(u.*field);
}

}  // namespace

Device& Device::current() {
    static Device device;
    return device;
}

std::string Device::systemVersion() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_systemVersion;
}

void Device::setSystemVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_systemVersion = version;
}

std::string Device::model() const { return unameField(&utsname::sysname); }
std::string Device::localizedModel() const { return model(); }
std::string Device::machine() const { return unameField(&utsname::machine); }

std::string Device::vendorIdPath(const std::string& home) {
    return home + "/Library/Preferences/identifierForVendor";
}

// Reads the first line of the stored file and returns it if it has the shape of a UUID. A missing
// file leaves id empty, which fails the same test as damaged content, so both cases end in a new
// identifier that is written in place of the old content.
std::string Device::identifierForVendor() const {
    const std::string home = homeDirectory();
    if (home.empty()) return std::string();
    const std::string path = vendorIdPath(home);
    // Two threads asking at once must not store two different identifiers.
    std::lock_guard<std::mutex> lock(g_lock);
    std::string id;
    {
        // The inner scope closes the file before it may be written again below.
        std::ifstream in(path);
        std::getline(in, id);
    }
    if (looksLikeUuid(id)) return id;
    id = newUuid();
    std::error_code ec;
    // With ec given, a file system error does not throw; the code goes unread because the result
    // of the write decides.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // An identifier that could not be stored is withheld, since the next call would make a
    // different one.
    return writeWholeFile(path, id + "\n", 0644) ? id : std::string();
}

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

double Screen::width() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_width;
}

double Screen::height() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_height;
}

void Screen::setSize(double width, double height) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_width = width;
    g_height = height;
}

double Screen::safeAreaInsetBottom() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_safeAreaBottom;
}

void Screen::setSafeAreaInsetBottom(double inset) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_safeAreaBottom = inset;
}

int Device::orientation() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_orientation;
}

void Device::setOrientation(int orientation) {
    {
        // The lock is released at the end of this scope, before the notification goes out: an
        // observer called on this thread can then read orientation() without blocking on a lock
        // its own thread holds.
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_orientation == orientation) return;
        g_orientation = orientation;
    }
    NotificationCenter::defaultCenter().postNotification(kOrientationDidChangeNotification);
}

double Screen::scale() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_scale;
}

void Screen::setScale(double scale) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_scale = scale;
}

}  // namespace oskit
