#pragma once
// Something the canvas can draw from: enable() makes it usable now, uploading or
// rebuilding its pixels through the restore function its owner supplied, and
// getTexture() names the texture that holds it. A whole texture (JCTexture) or a place
// in an atlas page (JCInAtlasRes).
#include <functional>

#include "render/geometry/Rectangle.h"

namespace omsa {

class BitmapData;
class JCTexture;

// The sides of an upload that get a one-pixel copy of the image's outer row or column,
// so that linear filtering at the edge does not bleed in what lies next to it.
enum BOARDER_TYPE {
    BOARDER_TYPE_NO = 0,
    BOARDER_TYPE_RIGHT = 1,
    BOARDER_TYPE_LEFT = 2,
    BOARDER_TYPE_BOTTOM = 4,
    BOARDER_TYPE_TOP = 8,
    BOARDER_TYPE_ALL = 15,
};

constexpr BOARDER_TYPE operator|(BOARDER_TYPE l, BOARDER_TYPE r) {
    return static_cast<BOARDER_TYPE>(static_cast<int>(l) | static_cast<int>(r));
}

class JCDisplayRes {
public:
    // Uploads the pixels again; true when they are on the GPU.
    using RestoreFunction = std::function<bool(JCDisplayRes*)>;

    JCDisplayRes() = default;
    virtual ~JCDisplayRes() = default;
    JCDisplayRes(const JCDisplayRes&) = delete;
    JCDisplayRes& operator=(const JCDisplayRes&) = delete;

    // 0 not usable, 1 ready, 2 rebuilt just now.
    virtual int enable() { return 0; }
    virtual JCTexture* getTexture() { return nullptr; }
    virtual bool mergeBitmapDataToTexture(BitmapData*, BOARDER_TYPE, int, int) { return false; }
    virtual bool isInAtlas() { return false; }

    // Set at first and whenever the GPU copy was dropped.
    bool m_bNeedRestore = true;
    // In pixels: an atlas entry's rectangle in its page; for a texture-backed image the
    // image's offset and size in its texture.
    Rectangle m_kRect;
    RestoreFunction m_fnRestore;
};

}  // namespace omsa
