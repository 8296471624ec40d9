#pragma once
// Stands in for the system photo album's "save this picture" (UIImageWriteToSavedPhotosAlbum).
// On Linux a saved picture becomes a PNG file in <home>/Library/Photos/, the folder of
// mode 0700 and each file of mode 0600: the album lies in the application's own home,
// so no other application sees what is saved there (a shared album would). Whether the
// user lets the application save is a switch the harness and tests set (allowed unless
// denied). The completion comes on a later turn of the main run loop, as the system's
// does; without a main loop, before the call returns. There is no reading back, no
// other album and no metadata. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace oskit {

class PhotoAlbum {
public:
    // error is empty when the picture was saved.
    using Completion = std::function<void(const std::string& error)>;

    static PhotoAlbum& shared();

    bool isAllowed() const { return m_bAllowed; }
    void setAllowed(bool allowed) { m_bAllowed = allowed; }

    // Saves rgba (8-bit RGBA rows from the top, width by height pixels) as a new PNG of
    // the album; completion tells how it went.
    void writeImage(const std::vector<uint8_t>& rgba, int width, int height, Completion completion);

    // <home>/Library/Photos.
    static std::string folder();
    // The files saved so far in this process, oldest first.
    const std::vector<std::string>& savedFiles() const { return m_vSaved; }

private:
    PhotoAlbum() = default;
    bool save(const std::vector<uint8_t>& rgba, int width, int height, std::string& error);

    bool m_bAllowed = true;
    std::vector<std::string> m_vSaved;
};

}  // namespace oskit
