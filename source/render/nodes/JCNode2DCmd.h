/*
 * Lists the node commands once, as rows of id, name and argument syntax, and expands that list
 * wherever the commands are needed. Here it yields the enum, the table of command descriptions and
 * the stream description built on that table; the dispatcher class expands it again for its
 * handler declarations and its handler table. A new row therefore needs a handler of the same
 * name, and a handler that uses its arguments must read them in the order the row gives.
 */
#pragma once
// The node stream: the records of one 2D display node, written with the node's id as
// dispatcher id (argument syntax in render/JCCmdReader.h).
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, args)
#define OMSA_NODE2D_CMDS(X)                                   \
    X(0, addChildAt, "i:child i:index")                       \
    X(1, removeChild, "i:child")                              \
    X(2, size, "f:width f:height")                            \
    X(3, pos, "f:x f:y")                                      \
    X(4, pivot, "f:x f:y")                                    \
    X(5, scale, "f:sx f:sy")                                  \
    X(6, skew, "f:xDegrees f:yDegrees")                                   \
    X(7, rotate, "f:angle")                                   \
    X(8, bgColor, "u:colour")                                 \
    X(9, font, "t:font")                                      \
    X(10, text, "")                                           \
    X(11, transform, "f6:matrix")                             \
    X(12, setTransform, "f6:matrix")                          \
    X(13, alpha, "f:alpha")                                   \
    X(14, filter, "f:r f:g f:b f:a")                       \
    X(15, visible, "i:visible")                               \
    X(16, blendMode, "i:mode")                                \
    X(17, scrollRect, "f:x f:y f:width f:height")             \
    X(18, mask, "i:node")                                     \
    X(19, graphics, "i:graphics")                             \
    X(20, custom, "i:canvas")                                 \
    X(21, removeType, "i:type")                               \
    X(22, cacheAs, "i:type")                                  \
    X(23, border, "u:colour")                                 \
    X(24, optimizeScrollRect, "i:on")                         \
    X(25, blurFilter, "f:blur")                           \
    X(26, glowFilter, "u:colour f:blur f:offsetX f:offsetY")  \
    X(27, filterMatrix, "f16:matrix f4:offset")               \
    X(28, repaint, "")                                        \
    X(29, setZOrder, "f:z")                                   \
    X(30, updateZOrder, "")                                   \
    X(31, drawToCanvas, "i:canvas f:x f:y")

namespace omsa {

// The enumerators take their values from the rows, so addChildAt is 0 and drawToCanvas is 31.
enum class JCNode2DCmd : int32_t {
#define OMSA_X(id, name, args) name = id,
    OMSA_NODE2D_CMDS(OMSA_X)
#undef OMSA_X
};

inline constexpr JCCmdInfo kNode2DCmds[] = {OMSA_NODE2D_CMDS(OMSA_CMD_INFO)};
// The dispatcher uses a record's command id as an index into a table laid out in row order. A row
// out of place would send records to the wrong handler, so the build stops here instead.
static_assert(cmdIdsInOrder(kNode2DCmds));

// The count is computed from the array, so a new row needs no change here.
inline constexpr JCCmdStream kNode2DStream{"node",
                                           "JCNode2DCmdDispath::dispatchRenderCmd",
                                           "node",
                                           "",
                                           kNode2DCmds,
                                           sizeof kNode2DCmds / sizeof kNode2DCmds[0]};

}  // namespace omsa
