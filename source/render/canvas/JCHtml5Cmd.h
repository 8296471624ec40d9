/*
 * Numbers the drawing commands a script can send to a 2D canvas and describes the arguments of
 * each. A single macro table, OMSA_HTML5_CMDS, is expanded twice: once into the enum that code
 * compares ids with, once into the array of descriptions a reader walks by. Both come from the
 * same rows, so an id, its name and its argument text cannot drift apart. Two stream descriptions
 * then share that array and its count, one for running records and one for saving them. A command
 * is therefore added or changed in the table alone, and the code that handles it must follow.
 */
#pragma once
// The canvas stream: the records of one 2D canvas, written with the canvas's id as
// dispatcher id (argument syntax in render/JCCmdReader.h). Texts are read up to their
// first zero byte and never past their counted bytes.
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, args)
#define OMSA_HTML5_CMDS(X)                                                                          \
    X(0, save, "")                                                                                  \
    X(1, restore, "")                                                                               \
    X(2, beginPath, "")                                                                             \
    X(3, drawImage3, "i:image f:x f:y")                                                             \
    X(4, drawImage5, "i:image f:x f:y f:width f:height")                                            \
    X(5, drawImage9, "i:image f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh")                             \
    X(6, rect, "f:x f:y f:width f:height")                                                          \
    X(7, clip, "")                                                                                  \
    X(8, scale, "f:x f:y")                                                                          \
    X(9, rotate, "f:angle")                                                                         \
    X(10, translate, "f:x f:y")                                                                     \
    X(11, transform, "f:a f:b f:c f:d f:tx f:ty")                                                   \
    X(12, setTransform, "f:a f:b f:c f:d f:tx f:ty")                                                \
    X(13, globalAlpha, "f:alpha")                                                                   \
    X(14, clearRect, "f:x f:y f:width f:height")                                                    \
    X(15, closePath, "")                                                                            \
    X(16, fillStyle, "u:colour")                                                                    \
    X(17, fillRect, "f:x f:y f:width f:height")                                                     \
    X(18, strokeStyle, "u:colour")                                                                  \
    X(19, stroke, "")                                                                               \
    X(20, strokeRect, "f:x f:y f:width f:height")                                                   \
    X(21, strokeText, "f:x f:y t:text")                                                             \
    X(22, strokeText2, "f:x f:y i:maxWidth t:text")                                                 \
    X(23, fillText, "f:x f:y t:text")                                                               \
    X(24, fillText1, "f:x f:y i:maxWidth t:text")                                                   \
    X(25, fill, "")                                                                                 \
    X(26, lineCap, "i:cap")                                                                         \
    X(27, lineWidth, "f:width")                                                                     \
    X(28, lineJoin, "i:join")                                                                       \
    X(29, moveTo, "f:x f:y")                                                                        \
    X(30, lineTo, "f:x f:y")                                                                        \
    X(31, arc, "f:x f:y f:radius f:startAngle f:endAngle i:anticlockwise")                          \
    X(32, arcTo, "f:x1 f:y1 f:x2 f:y2 f:radius")                                                    \
    X(33, bezierCurveTo, "f:cp1x f:cp1y f:cp2x f:cp2y f:x f:y")                                     \
    X(34, quadraticCurveTo, "f:cpx f:cpy f:x f:y")                                                  \
    X(35, drawCanvas3, "i:canvas f:x f:y")                                                          \
    X(36, drawCanvas5, "i:canvas f:x f:y f:width f:height")                                         \
    X(37, drawCanvas9, "i:canvas f:sx f:sy f:sw f:sh f:dx f:dy f:dw f:dh")                          \
    X(38, font, "t:font")                                                                           \
    X(39, globalCompositeOperation, "i:operation")                                                  \
    X(40, textBaseline, "i:baseline")                                                               \
    X(41, textAlign, "i:align")                                                                     \
    X(42, miterLimit, "f:limit")                                                                    \
    X(43, shadowOffsetX, "f:x")                                                                     \
    X(44, shadowOffsetY, "f:y")                                                                     \
    X(45, shadowColor, "u:colour")                                                                  \
    X(46, shadowBlur, "f:blur")                                                                     \
    X(47, fillStyle1, "i:image i:repeat f:x f:y f:width f:height")                                  \
    X(48, setFilter, "f:r f:g f:b f:a")                                                             \
    X(49, fillBorderText, "f:x f:y i:borderWidth i:colour i:borderColour i:align t:font t:text")    \
    X(50, clipRect, "f:x f:y f:width f:height")                                                     \
    X(51, setIBVB,                                                                                  \
      "i:indexBuffer i:vertexBuffer i:layout i:shader i:image i:spare i:vertexOffset i:indexCount " \
      "f:x f:y f6:matrix")                                                                          \
    X(52, setFilterMatrix, "f16:matrix f4:offset")                                                  \
    X(53, setSkinMesh,                                                                              \
      "i:indexBuffer i:vertexBuffer i:layout i:indexCount i:indexOffset i:image i:shader "          \
      "f6:matrix f:x f:y")                                                                          \
    X(54, drawParticle2D, "i:template f:x f:y")                                                     \
    X(55, getPixels, "f:x f:y f:width f:height")                                                    \
    X(56, toBase64, "f:quality t:type")

namespace omsa {

// Each row gives one enumerator with its number spelled out, so the row X(3, drawImage3, ...)
// becomes drawImage3 = 3. The enum is scoped, which lets short names such as save, rect, fill and
// clip stand beside functions of the same name. The numbers are part of the stream's format:
// whoever writes the records must use the same ones, so renumbering a row breaks the writer.
enum class JCHtml5Cmd : int32_t {
// The argument text is dropped here; only the array below uses it. The helper macro is undefined
// right after use, so another command table can define its own.
#define OMSA_X(id, name, args) name = id,
    OMSA_HTML5_CMDS(OMSA_X)
#undef OMSA_X
};

// The rows keep their table order in the array. As an inline constexpr variable it may be defined
// in a header included by many sources and is still one object, which the pointers in the two
// streams below rely on.
inline constexpr JCCmdInfo kHtml5Cmds[] = {OMSA_HTML5_CMDS(OMSA_CMD_INFO)};
// The build stops here when cmdIdsInOrder rejects the table, so a misplaced row shows up at
// compile time and not as a record read with another command's arguments. A new command belongs at
// the end, after toBase64 with id 56, and takes 57.
static_assert(cmdIdsInOrder(kHtml5Cmds));
// Derived from the array, so it grows with the table. The ids run from 0 to 56, which makes 57
// rows; the first id past the table equals this count.
constexpr uint32_t kHtml5CmdCount = sizeof kHtml5Cmds / sizeof kHtml5Cmds[0];

// The stream as the canvas runs its records, and as it saves them into its list.
inline constexpr JCCmdStream kHtml5RunStream{"canvas", "JCHtml5Render::runRenderCmd", "canvas", "", kHtml5Cmds,
                                             kHtml5CmdCount};
// Differs from kHtml5RunStream only in its second text, which names the saving method. Both point
// at the same rows, so a record is described alike when it is saved and when it is replayed later.
inline constexpr JCCmdStream kHtml5SaveStream{"canvas", "JCHtml5Render::saveRenderCmd", "canvas", "", kHtml5Cmds,
                                              kHtml5CmdCount};

}  // namespace omsa
