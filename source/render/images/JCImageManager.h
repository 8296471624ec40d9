#pragma once
// Image ids and the images registered under them. The script thread draws ids (the
// lowest free one first); the render thread registers images under those ids, deletes
// them, and every fifth frame frees the pixels of images that were registered but not
// drawn within the release time: such an image reads its file again when first drawn.
//
// Threads: the id list is shared by the script thread (getImageID, resetJSThread) and
// the render thread (removeImageID through deleteImage) under the recursive id mutex.
// The images and the pending map are the render thread's, but the script thread reports
// on them (printCorpseImages, getPendingCount), so they sit under their own lock. An
// image's own lock may be taken under the images' lock, never the other way round.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "render/images/JCLiveImages.h"

namespace omsa {

class JCImage;

class JCImageManager {
public:
    // Milliseconds, from any fixed point.
    using Clock = std::function<int64_t()>;

    static constexpr int kDefaultReleaseSpaceTime = 20000;

    // Release time 20000 ms; the clock is tmGetCurms unless one is given.
    explicit JCImageManager(Clock clock = nullptr);
    // Deletes every image.
    ~JCImageManager();
    JCImageManager(const JCImageManager&) = delete;
    JCImageManager& operator=(const JCImageManager&) = delete;

    // ---- Script thread ----

    // The lowest free id, or the next new one.
    int getImageID();
    // Frees id for getImageID; ids outside the list change nothing.
    void removeImageID(int id);
    // A new script run: forgets every id and starts again at 0.
    void resetJSThread();

    // ---- Render thread ----

    // Registers image under id, growing the list with empty slots as needed, sets its id
    // and register time and puts it in the pending map; the manager then owns it. A slot
    // that holds another image already, or a negative id, is an error: nothing changes
    // and the image stays with the caller. False then. The image the slot holds already
    // comes again when its script image gave it new pixels: its display resource goes,
    // so that the next draw uploads them, and it waits in the pending map again.
    bool setImage(int id, JCImage* image);
    // The image of id, or null (negative ids and ids outside the list included).
    JCImage* getImage(int id);
    // -1: 0 at once. Otherwise deletes the image of id when there is one, frees the id
    // and returns 1.
    int deleteImage(int id);
    void removeImageFromMap(int id);
    // How long a registered image keeps its pixels waiting for its first upload.
    void setReleaseSpaceTime(int ms);
    int getReleaseSpaceTime() const;
    // Frees the pixels of pending images registered more than the release time ago and
    // drops them from the pending map. The renderer calls it every fifth frame.
    void update();
    // Deletes every image (a script restart's clearing of the render side).
    void resetRenderThread();

    // ---- Either thread ----

    // Logs every image still holding pixels, then their sum. The path is not used.
    void printCorpseImages(const char* path = nullptr);
    // The number of images that hold pixels waiting for upload.
    int getPendingCount();
    // The images the script side has handed over by address: the script image enters
    // its image when it writes the record that registers it, and the manager takes each
    // image it deletes out.
    JCLiveImages& getLiveImages() { return m_kLiveImages; }

private:
    int64_t now() const;

    JCLiveImages m_kLiveImages;

    // The ids given out: -1 for a free id, else the id itself.
    std::recursive_mutex m_kIDLock;
    std::vector<int32_t> m_vIDs;
    int32_t m_nNextID = 0;

    // Guards the images, the pending map and the release time.
    mutable std::mutex m_kImagesLock;
    std::vector<std::unique_ptr<JCImage>> m_vImages;
    std::map<int32_t, JCImage*> m_mapPending;
    int32_t m_nReleaseSpaceTime = kDefaultReleaseSpaceTime;

    Clock m_fnClock;
};

}  // namespace omsa
