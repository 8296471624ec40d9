/*
 * Holds the one definition of the cache canvas id counter, starting at kFirstCacheCanvasID.
 */
#include "render/JCNode2D.h"

namespace omsa {

std::atomic<int32_t> JCNode2D::m_nCreateCacheCanvasID{JCNode2D::kFirstCacheCanvasID};

}  // namespace omsa
