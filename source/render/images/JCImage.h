#pragma once
// The render-side half of one script image. It holds the decoded bitmap until the first
// draw, then lives as an atlas entry or as a texture of its own, and can always rebuild
// that GPU copy: by reading its file again through the file cache and decoding it on the
// calling thread, or, for an image made from raw pixels, by reading the raw-pixel file
// the script image wrote ("DIR/ID.KelvradImg": exactly width x height x 4 bytes of RGBA,
// rows top to bottom, no header).
//
// Threads: the script thread fills the bitmap, URL and raw-pixels flag before the image
// is registered, and may later replace the bitmap or read its pixels back; the render
// thread chooses and owns the display resource, uploads, releases and restores. The
// bitmap, URL and flag are reachable only under the image's lock, which both sides take;
// the display resource and the managers are the render thread's.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "render/codecs/BitmapData.h"

namespace omsa {

class JCAtlasManager;
class JCDisplayRes;
class JCFileResManager;
class JCImageManager;
class JCResManager;

class JCImage {
public:
    // Images whose width and height are both below this may go into an atlas page
    // ("brennConfig".pushAtlasLimitSize).
    static std::atomic<int32_t> s_nPushAtlasLimitSize;
    // A restore this many milliseconds or less after releaseTexture is reported as a
    // misuse ("brennConfig".setImageMisoperationWarningTime).
    static std::atomic<int32_t> s_nMisoperationWarningTime;

    // An empty bitmap, no display resource, merging into an atlas allowed, id 0.
    JCImage();
    // Takes an atlas entry off its page, deletes the display resource (a texture leaves
    // its resource manager) and frees the bitmap's arrays. Render thread.
    ~JCImage();
    JCImage(const JCImage&) = delete;
    JCImage& operator=(const JCImage&) = delete;

    // The managers the image places, counts, re-reads and reports through; any may be
    // null (no atlas: always a texture; no file-resource manager: no re-reading).
    void setManager(JCAtlasManager* atlases, JCResManager* resources, JCFileResManager* files,
                    JCImageManager* images);
    void setImageID(int id) { m_nID = id; }
    int getImageID() const { return m_nID; }

    // ---- Render thread ----

    // Makes the image drawable now. The first call chooses the display resource, once:
    // an atlas entry when the bitmap is not compressed, an atlas manager is set, merging
    // is allowed, width and height are both below s_nPushAtlasLimitSize and the image
    // with its one-pixel edge fits a page; otherwise a texture of the bitmap's texture
    // size. 0 when the pixels could not be had or placed (the next call tries again),
    // 1 ready, 2 uploaded just now.
    int enable();
    // The restore function bound into the display resource: re-reads the pixels when
    // they are gone, uploads them, leaves the pending map and frees the pixels.
    bool gpuRestoreRes(JCDisplayRes* res);
    // Drops a texture's GPU copy (an atlas copy stays where it is), frees the pixels and
    // notes the time; the next draw restores it.
    void releaseTexture();
    // Frees the pixels (the image manager, for images not drawn in time).
    void releaseBitmapData();
    // Forgets the display resource (an atlas entry leaves its page, a texture is
    // deleted), so that the next enable() places and uploads the bitmap as at first.
    void dropDisplayRes();
    // Whether the bitmap holds pixels; if so their size (width x height x 4) and the URL.
    bool getHeldPixels(int& memorySize, std::string& url);
    // Null until the first enable().
    JCDisplayRes* getDisplayRes() const { return m_pDisplayRes.get(); }

    // ---- Script thread (and the render thread) ----

    // Makes sure the bitmap holds pixels: from the file cache by URL, decoded on this
    // thread, or from the raw-pixel file. False, with the bitmap's arrays freed, when
    // they cannot be had.
    bool enableBitmapData();
    // Takes over the record and its arrays, freeing the pixels held before.
    void setBitmapData(const BitmapData& bitmap);
    // The same, and in the same step the pixels' source: a raw-pixel file (raw) or an
    // encoded file, at url.
    void setBitmapData(const BitmapData& bitmap, bool raw, const std::string& url);
    // Whether the bitmap holds compressed texture data.
    bool isCompressed();
    // For reading pixels back: drops pixels an upload premultiplied (unless every pixel
    // is opaque, which premultiplying leaves as it was), makes sure the bitmap holds
    // pixels and runs fn with it, all under the lock. False, without
    // running fn, when no pixels can be had.
    bool readBitmapData(const std::function<void(const BitmapData&)>& fn);
    void setUrl(const std::string& url);
    std::string getUrl();
    // Set for an image made from raw pixels: its URL is then the raw-pixel file.
    void setRawPixels(bool raw);
    // The bitmap's size; it stays when the pixels are freed.
    int getWidth();
    int getHeight();

    // Whether the first enable() may choose an atlas entry; the public commands set it.
    bool m_bMergeInAtlas = true;
    // When the image manager registered it, in that manager's milliseconds.
    int64_t m_nRegisterTime = 0;

private:
    bool enableBitmapDataInLockedState();
    void setBitmapDataInLockedState(const BitmapData& bitmap);
    void createDisplayRes();
    // Uploads the bitmap into res; false when it could not be placed.
    bool uploadInLockedState(JCDisplayRes* res);

    // Guards the bitmap, the URL, the raw-pixels flag and the release time.
    std::mutex m_kBitmapLock;
    BitmapData m_kBitmap;
    std::string m_sUrl;
    bool m_bRawPixels = false;
    // The time of the last releaseTexture; none before the first.
    double m_dReleaseTime;

    std::unique_ptr<JCDisplayRes> m_pDisplayRes;
    JCAtlasManager* m_pAtlasManager = nullptr;
    JCResManager* m_pResManager = nullptr;
    JCFileResManager* m_pFileResManager = nullptr;
    JCImageManager* m_pImageManager = nullptr;
    int32_t m_nID = 0;
};

}  // namespace omsa
