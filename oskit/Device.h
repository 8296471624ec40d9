#pragma once
// Stands in for UIDevice and UIScreen. On Linux the device is the machine: its model and
// hardware name come from uname(), the OS version is what the program was told
// (--os-version, "12.0" by default, so the engine takes its newer typed-array path), and
// the vendor identifier is a random UUID created on first use and kept in the
// application home, so it stays the same across runs. The screen is the size given on
// the command line (--size WxH@S: W by H points, S pixels a point, 1 unless given).
// There is no battery, orientation sensor or real display behind them.
#include <string>

namespace oskit {

class Device {
public:
    static Device& current();

    std::string systemVersion() const;  // "12.0" until set
    void setSystemVersion(const std::string& version);
    std::string model() const;           // the OS name, e.g. "Linux"
    std::string localizedModel() const;  // the same text
    std::string machine() const;         // the hardware name, e.g. "x86_64"

    // The vendor UUID (upper-case, 36 characters), kept in the file
    // HOME/Library/Preferences/identifierForVendor; empty when there is no home or the
    // identifier can be neither read nor stored.
    std::string identifierForVendor() const;
    static std::string vendorIdPath(const std::string& home);

    // ---- Orientation ----
    // UIDeviceOrientation: 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape
    // left, 4 landscape right, 5 face up, 6 face down. Unknown at start: there is no
    // orientation sensor, so the device turns only when the harness or a test turns it,
    // or when the application asks for an orientation (as setting UIDevice's
    // "orientation" key does on iOS).
    static constexpr const char* kOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
    int orientation() const;
    // A change posts the orientation notification on the calling thread, after the new
    // value is in place; setting the current value posts nothing.
    void setOrientation(int orientation);

private:
    Device() = default;
};

class Screen {
public:
    static Screen& main();
    // Size in points.
    double width() const;
    double height() const;
    // Pixels a point; the native scale is the same (no display scales the picture).
    double scale() const;
    double nativeScale() const { return scale(); }
    void setSize(double width, double height);
    void setScale(double scale);
    // The bottom safe-area inset a full-screen window has on this device (points; 0, the
    // default, for a screen without a home indicator).
    double safeAreaInsetBottom() const;
    void setSafeAreaInsetBottom(double inset);

private:
    Screen() = default;
};

}  // namespace oskit
