#pragma once
// The images a script has handed to the renderer. The createImage record carries the
// image by its address, in bytes the script can write as well: the render side takes
// an address only when the script side entered that image here under the record's id,
// and only while the image lives. The script image enters its image when it writes the
// record; the image leaves when it is deleted.
//
// Between the two, the image belongs to its record. A record dropped before the render
// side read it (the script thread ended with the record still in its buffer, or the
// renderer went before drawing the frame that held it) would lose the image, so this
// list owns every image handed over and not yet taken by the image manager, and frees
// those still untaken when it ends.
//
// Any thread: the script thread adds, the render thread looks up and takes, whoever
// deletes an image removes it.
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace omsa {

class JCImage;

class JCLiveImages {
public:
    JCLiveImages() = default;
    // Frees the images handed over and never taken.
    ~JCLiveImages();
    JCLiveImages(const JCLiveImages&) = delete;
    JCLiveImages& operator=(const JCLiveImages&) = delete;

    // The image, alive, goes to the render side under id (a later id replaces it). A new
    // image is this list's until taken; one handed over again keeps its owner.
    void add(JCImage* image, int id);
    // The image manager owns the image from now on.
    void taken(const JCImage* image);
    // The image is being deleted by its owner: its address names nothing any more.
    void remove(const JCImage* image);
    // The image whose address is handle, when it was added under id and still lives;
    // null for anything else.
    JCImage* find(uint64_t handle, int id) const;
    // Frees every image handed over and not taken, and forgets it; how many there were.
    size_t freeUntaken();
    size_t size() const;

private:
    struct Entry {
        int id = 0;
        bool taken = false;
    };
    mutable std::mutex m_kLock;
    std::unordered_map<uint64_t, Entry> m_mapImages;
};

}  // namespace omsa
