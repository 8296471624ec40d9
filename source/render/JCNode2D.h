#pragma once
// A 2D display node of the render side's node tree.
#include <atomic>
#include <cstdint>

namespace omsa {

class JCNode2D {
public:
    // The first id a node's cache canvas takes in a script run: above every id the
    // script gives its own canvases.
    static constexpr int32_t kFirstCacheCanvasID = 0xFFFFFF;

    // The id the next cache canvas takes; each one made takes it and counts it up. The
    // renderer sets it back to kFirstCacheCanvasID when a new script run starts.
    static std::atomic<int32_t> m_nCreateCacheCanvasID;
};

}  // namespace omsa
