/*
 * Turns one macro list into the command enum, the two argument tables and the three streams that
 * read a graphics list, so a command's id, handlers and record layouts are written in one row. The
 * same rows build the dispatcher's handler tables, so a command added here needs its save, run and
 * bound functions there. A record is read twice in its life: with args when the script sends it,
 * and with listArgs when the stored list is replayed or measured. Change a layout and the byte
 * offsets in the handlers have to change with it.
 */
#pragma once
// The graphics stream: the records of one retained graphics list, written with the
// graphics' id as dispatcher id (argument syntax in render/JCCmdReader.h). The list keeps
// each record as it came, but the two text records, whose texts the graphics holds
// instead: `listArgs` is the form kept in the list.
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, save, run, bound, args, listArgs): save, run and bound name the
// dispatcher's handlers _save_<save>, _run_<run> and _bound_<bound> of the command, so
// no command can be listed without its three handlers.
#define OMSA_GRAPHICS_CMDS(X)                                                                                     \
    X(0, clear, clear, none, none, "", "")                                                                        \
    X(1, destory, destory, none, none, "", "")                                                                    \
    X(2, alpha, store, alpha, none, "f:alpha", "f:alpha")                                                         \
    X(3, rotate, store, rotate, rotate, "f:angle f:px f:py", "f:angle f:px f:py")                                 \
    X(4, transform, store, transform, transform, "f:a f:b f:c f:d f:tx f:ty", "f:a f:b f:c f:d f:tx f:ty")        \
    X(5, scale, store, scale, scale, "f:sx f:sy f:px f:py", "f:sx f:sy f:px f:py")                                \
    X(6, translate, store, translate, translate, "f:x f:y", "f:x f:y")                                            \
    X(7, save, store, save, save, "", "")                                                                         \
    X(8, restore, store, restore, restore, "", "")                                                                \
    X(9, clipRect, store, clipRect, none, "f:x f:y f:width f:height", "f:x f:y f:width f:height")                 \
    X(10, blendMode, store, blendMode, none, "i:mode", "i:mode")                                                  \
    X(11, fillText, fillText, fillText, none, "f:x f:y i:colour i:align t:font t:text",                           \
      "f:x f:y i:colour i:align")                                                                                 \
    X(12, fillBorderText, fillBorderText, fillBorderText, none,                                                   \
      "f:x f:y f:borderWidth i:colour i:borderColour i:align t:font t:text",                                      \
      "f:x f:y f:borderWidth i:colour i:borderColour i:align i:fontLength")                                       \
    X(13, drawRect, store, drawRect, drawRect, "f:x f:y f:width f:height f:lineWidth u:fill u:stroke i:type",     \
      "f:x f:y f:width f:height f:lineWidth u:fill u:stroke i:type")                                              \
    X(14, drawCircle, store, drawCircle, drawCircle, "f:x f:y f:radius f:lineWidth u:fill u:stroke i:type",       \
      "f:x f:y f:radius f:lineWidth u:fill u:stroke i:type")                                                      \
    X(15, drawPie, store, drawPie, drawPie,                                                                       \
      "f:x f:y f:radius f:startDegrees f:endDegrees f:lineWidth u:fill u:stroke i:type",                          \
      "f:x f:y f:radius f:startDegrees f:endDegrees f:lineWidth u:fill u:stroke i:type")                          \
    X(16, drawImage, drawImage, drawImage, drawImage,                                                             \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha",                                         \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha")                                         \
    X(17, drawImageM, store, drawImageM, drawImageM,                                                              \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha f:a f:b f:c f:d f:tx f:ty",               \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas f:alpha f:a f:b f:c f:d f:tx f:ty")               \
    X(18, drawPoly, store, drawPoly, drawPoly, "n:count f:x f:y f:lineWidth u:fill u:stroke i:type F:points",     \
      "n:count f:x f:y f:lineWidth u:fill u:stroke i:type F:points")                                              \
    X(19, drawPath, store, drawPath, drawPath, "f:x f:y n:fillWords n:strokeWords b:path U:fill U:stroke",        \
      "f:x f:y n:fillWords n:strokeWords b:path U:fill U:stroke")                                                 \
    X(20, drawLine, store, drawLine, drawLine, "f:x1 f:y1 f:x2 f:y2 f:lineWidth u:colour",                        \
      "f:x1 f:y1 f:x2 f:y2 f:lineWidth u:colour")                                                                 \
    X(21, drawLines, store, drawLines, drawLines, "f:x f:y f:lineWidth u:colour n:count F:points",                \
      "f:x f:y f:lineWidth u:colour n:count F:points")                                                            \
    X(22, drawCurves, store, drawCurves, drawLines, "f:x f:y f:lineWidth u:colour n:count F:points",              \
      "f:x f:y f:lineWidth u:colour n:count F:points")                                                            \
    X(23, replaceTextColor, replaceTextColor, none, none, "u:colour", "u:colour")                                 \
    X(24, fillImage, store, fillImage, fillImage, "i:image i:pattern f10:values", "i:image i:pattern f10:values") \
    X(25, setSkinMesh, store, setSkinMesh, none, "i7:buffers f8:matrix", "i7:buffers f8:matrix")                  \
    X(26, drawParticle, store, drawParticle, none, "i:template", "i:template")                                    \
    X(27, drawImageS, store, drawImageS, none,                                                                    \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas b:points",                                        \
      "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh i:canvas b:points")                                        \
    X(28, replaceText, replaceText, none, none, "t:text", "t:text")

namespace omsa {

// The underlying type is fixed at 32 bits, the width of the command word a record starts with, and
// a row's name becomes its enumerator with the id as value.
enum class JCGraphicsCmd : int32_t {
// Only the first two columns are used here, so row 11 expands to fillText = 11. OMSA_X is
// undefined after each use because the next table gives it another body.
#define OMSA_X(id, name, save, run, bound, args, listArgs) name = id,
    OMSA_GRAPHICS_CMDS(OMSA_X)
#undef OMSA_X
};

#define OMSA_X(id, name, save, run, bound, args, listArgs) OMSA_CMD_INFO(id, name, args)
// Layouts as the script sends them. The first argument sits at byte 4, after the command word, and
// a plain number takes 4 bytes: in drawRect x is at 4, lineWidth at 20, fill at 24 and type at 32.
// The handlers read by these offsets, not by the names in the strings.
inline constexpr JCCmdInfo kGraphicsCmds[] = {OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X
#define OMSA_X(id, name, save, run, bound, args, listArgs) OMSA_CMD_INFO(id, name, listArgs)
// Layouts as the list holds them. The rows differ from the table above in fillText and
// fillBorderText alone, whose font and text are not kept in the list; the fontLength of
// fillBorderText is the length word that stood before its font. Commands that are never stored
// still have a row, since leaving one out would move the rows after it away from their ids.
inline constexpr JCCmdInfo kGraphicsListCmds[] = {OMSA_GRAPHICS_CMDS(OMSA_X)};
#undef OMSA_X
// Commands are looked up with their id as index, here and in the handler tables, so row n has to
// carry id n. A row put in the wrong place stops the build instead of sending records to another
// command's handler.
static_assert(cmdIdsInOrder(kGraphicsCmds) && cmdIdsInOrder(kGraphicsListCmds));
// Taken from the table itself, so a new row also enlarges the handler arrays, which are declared
// with this count.
constexpr uint32_t kGraphicsCmdCount = sizeof kGraphicsCmds / sizeof kGraphicsCmds[0];

// A path's length is whole words, and a stroke takes its five words or none.
const char* graphicsRecordCheck(uint32_t cmd, const char* record);

// The stream as the graphics saves it, and its list as it is replayed and measured.
inline constexpr JCCmdStream kGraphicsStream{"graphics",    "JCGraphicsCmdDispath::saveRenderCmd",
                                             "graphics",    "",
                                             kGraphicsCmds, kGraphicsCmdCount,
                                             &graphicsRecordCheck};
// Reads with the list layouts, because a stored text record ends before its font and text. Reading
// it with kGraphicsCmds would look for fields that were not stored.
inline constexpr JCCmdStream kGraphicsRunStream{"graphics list",     "JCGraphicsCmdDispath::runRenderCmd",
                                                "graphics",          "",
                                                kGraphicsListCmds,   kGraphicsCmdCount,
                                                &graphicsRecordCheck};
// The same table, count and check as the replay stream, so measuring and replaying agree on how a
// stored record is laid out; the two differ in the operation they name.
inline constexpr JCCmdStream kGraphicsBoundStream{"graphics list",   "JCGraphicsCmdDispath::calcBoundingBox",
                                                  "graphics",        "",
                                                  kGraphicsListCmds, kGraphicsCmdCount,
                                                  &graphicsRecordCheck};

}  // namespace omsa
