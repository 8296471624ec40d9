#pragma once
// The graphics stream: the records of one retained graphics list, written with the
// graphics' id as dispatcher id (argument syntax in render/JCCmdReader.h). The list keeps
// each record as it came, but the two text records, whose texts the graphics holds
// instead: `listArgs` is the form kept in the list.
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, args, listArgs)
#define OMSA_GRAPHICS_CMDS(X)                                                                                       \
    X(0, clear, "", "")                                                                                             \
    X(1, destory, "", "")                                                                                           \
    X(2, alpha, "f:alpha", "f:alpha")                                                                               \
    X(3, rotate, "f:angle f:px f:py", "f:angle f:px f:py")                                                          \
    X(4, transform, "f:a f:b f:c f:d f:tx f:ty", "f:a f:b f:c f:d f:tx f:ty")                                       \
    X(5, scale, "f:sx f:sy f:px f:py", "f:sx f:sy f:px f:py")                                                       \
    X(6, translate, "f:x f:y", "f:x f:y")                                                                           \
    X(7, save, "", "")                                                                                              \
    X(8, restore, "", "")                                                                                           \
    X(9, clipRect, "f:x f:y f:width f:height", "f:x f:y f:width f:height")                                          \
    X(10, blendMode, "i:mode", "i:mode")                                                                            \
    X(11, fillText, "f:x f:y i:colour i:align t:font t:text", "f:x f:y i:colour i:align")                           \
    X(12, fillBorderText, "f:x f:y f:borderWidth i:colour i:borderColour i:align t:font t:text",                    \
      "f:x f:y f:borderWidth i:colour i:borderColour i:align i:fontLength")                                         \
    X(13, drawRect, "f:x f:y f:width f:height f:lineWidth u:fill u:stroke i:type",                                  \
      "f:x f:y f:width f:height f:lineWidth u:fill u:stroke i:type")                                                \
    X(14, drawCircle, "f:x f:y f:radius f:lineWidth u:fill u:stroke i:type",                                        \
      "f:x f:y f:radius f:lineWidth u:fill u:stroke i:type")                                                        \
    X(15, drawPie, "f:x f:y f:radius f:startDegrees f:endDegrees f:lineWidth u:fill u:stroke i:type",               \
      "f:x f:y f:radius f:startDegrees f:endDegrees f:lineWidth u:fill u:stroke i:type")                            \
    X(16, drawImage, "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha",                            \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha")                                           \
    X(17, drawImageM, "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha f:a f:b f:c f:d f:tx f:ty", \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha f:a f:b f:c f:d f:tx f:ty")                \
    X(18, drawPoly, "n:count f:x f:y f:lineWidth u:fill u:stroke i:type F:points",                                  \
      "n:count f:x f:y f:lineWidth u:fill u:stroke i:type F:points")                                                \
    X(19, drawPath, "f:x f:y n:fillWords n:strokeWords b:path U:fill U:stroke",                                     \
      "f:x f:y n:fillWords n:strokeWords b:path U:fill U:stroke")                                                   \
    X(20, drawLine, "f:x1 f:y1 f:x2 f:y2 f:lineWidth u:colour", "f:x1 f:y1 f:x2 f:y2 f:lineWidth u:colour")         \
    X(21, drawLines, "f:x f:y f:lineWidth u:colour n:count F:points",                                               \
      "f:x f:y f:lineWidth u:colour n:count F:points")                                                              \
    X(22, drawCurves, "f:x f:y f:lineWidth u:colour n:count F:points",                                              \
      "f:x f:y f:lineWidth u:colour n:count F:points")                                                              \
    X(23, replaceTextColor, "u:colour", "u:colour")                                                                 \
    X(24, fillImage, "i:image i:pattern f10:values", "i:image i:pattern f10:values")                                \
    X(25, setSkinMesh, "i7:buffers f8:matrix", "i7:buffers f8:matrix")                                              \
    X(26, drawParticle, "i:template", "i:template")                                                                 \
    X(27, drawImageS, "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas b:points",                          \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas b:points")                                          \
    X(28, replaceText, "t:text", "t:text")

namespace omsa {

enum class JCGraphicsCmd : int32_t {
#define OMSA_X(id, name, args, listArgs) name = id,
    OMSA_GRAPHICS_CMDS(OMSA_X)
#undef OMSA_X
};

#define OMSA_X(id, name, args, listArgs) OMSA_CMD_INFO(id, name, args)
inline constexpr JCCmdInfo kGraphicsCmds[] = {OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X
#define OMSA_X(id, name, args, listArgs) OMSA_CMD_INFO(id, name, listArgs)
inline constexpr JCCmdInfo kGraphicsListCmds[] = {OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X
static_assert(cmdIdsInOrder(kGraphicsCmds) && cmdIdsInOrder(kGraphicsListCmds));
constexpr uint32_t kGraphicsCmdCount = sizeof kGraphicsCmds / sizeof kGraphicsCmds[0];

// A path's length is whole words, and a stroke takes its five words or none.
const char* graphicsRecordCheck(uint32_t cmd, const char* record);

// The stream as the graphics saves it, and its list as it is replayed and measured.
inline constexpr JCCmdStream kGraphicsStream{"graphics",    "JCGraphicsCmdDispath::saveRenderCmd",
                                             "graphics",    "",
                                             kGraphicsCmds, kGraphicsCmdCount,
                                             &graphicsRecordCheck};
inline constexpr JCCmdStream kGraphicsRunStream{"graphics list",     "JCGraphicsCmdDispath::runRenderCmd",
                                                "graphics",          "",
                                                kGraphicsListCmds,   kGraphicsCmdCount,
                                                &graphicsRecordCheck};
inline constexpr JCCmdStream kGraphicsBoundStream{"graphics list",   "JCGraphicsCmdDispath::calcBoundingBox",
                                                  "graphics",        "",
                                                  kGraphicsListCmds, kGraphicsCmdCount,
                                                  &graphicsRecordCheck};

}  // namespace omsa
