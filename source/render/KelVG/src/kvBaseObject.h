#pragma once
// The common base of the library's objects, so that a handle can be asked what it is.
#include "render/KelVG/src/kvTypes.h"

namespace KelVG {

class BaseObject {
public:
    virtual ~BaseObject() = default;
    // VG_OBJECT_PATH_MNK or VG_OBJECT_PAINT_MNK.
    virtual VGint getType() const = 0;
};

}  // namespace KelVG
