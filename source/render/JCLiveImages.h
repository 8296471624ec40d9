#pragma once
// The images a script has handed to the renderer. The createImage record carries the
// image by its address, in bytes the script can write as well: the render side takes
// an address only when the script side entered that image here under the record's id,
// and only while the image lives. The script image enters its image when it writes the
// record; the image leaves when it is deleted.
//
// Any thread: the script thread adds, the render thread looks up, whoever deletes an
// image removes it.
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace omsa {

class JCImage;

class JCLiveImages {
public:
    JCLiveImages() = default;
    JCLiveImages(const JCLiveImages&) = delete;
    JCLiveImages& operator=(const JCLiveImages&) = delete;

    // The image, alive, goes to the render side under id (a later id replaces it).
    void add(const JCImage* image, int id);
    // The image is being deleted: its address names nothing any more.
    void remove(const JCImage* image);
    // The image whose address is handle, when it was added under id and still lives;
    // null for anything else.
    JCImage* find(uint64_t handle, int id) const;
    void clear();
    size_t size() const;

private:
    mutable std::mutex m_kLock;
    std::unordered_map<uint64_t, int> m_mapImages;
};

}  // namespace omsa
