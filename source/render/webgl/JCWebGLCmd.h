/*
 * Lists the WebGL commands once, as rows of id, name and argument text, and derives the enum, the
 * info table, the count and the stream descriptor from those rows. The ids run from 0 to 87
 * without a gap, so an id is also the index of its row in the table. Objects travel as the
 * script's own numbers: createBuffer carries the id the script picked, and later records name the
 * buffer by it. A new command belongs at the end with the next number, 88, because one put in
 * between would renumber its followers for whoever writes the records.
 */
#pragma once
// The WebGL stream: the records of one script WebGL context, written with the context's
// id as dispatcher id (argument syntax in render/JCCmdReader.h). A word named after two
// values holds them as 16-bit halves, low half first; colorMask's word holds four bytes.
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, args)
#define OMSA_WEBGL_CMDS(X)                                                                                  \
    X(0, getExtension, "")                                                                                  \
    X(1, createBuffer, "i:id")                                                                              \
    X(2, bindBuffer, "u:target i:buffer")                                                                   \
    X(3, bufferData_vector, "u:target u:usage b:data")                                                      \
    X(4, bufferData_size, "u:target u:usage i:size")                                                        \
    X(5, createShader, "u:type i:id")                                                                       \
    X(6, shaderSource, "i:shader t:source")                                                                 \
    X(7, compileShader, "i:shader")                                                                         \
    X(8, getShaderParameter, "i:shader u:pname")                                                            \
    X(9, createProgram, "i:id")                                                                             \
    X(10, attachShader, "i:program i:shader")                                                               \
    X(11, linkProgram, "i:program")                                                                         \
    X(12, getProgramParameter, "i:program u:pname")                                                         \
    X(13, useProgram, "i:program")                                                                          \
    X(14, getUniformLocation, "i:program i:location t:name")                                                \
    X(15, getAttribLocation, "i:program i:location t:name")                                                 \
    X(16, disable, "u:cap")                                                                                 \
    X(17, enable, "u:cap")                                                                                  \
    X(18, colorMask, "u:redGreenBlueAlpha")                                                                 \
    X(19, viewport, "u:xY u:widthHeight")                                                                   \
    X(20, clear, "u:mask")                                                                                  \
    X(21, clearColor, "f:r f:g f:b f:a")                                                                    \
    X(22, createTexture, "i:id")                                                                            \
    X(23, bindTexture, "u:target i:texture")                                                                \
    X(24, pixelStorei, "u:pname i:param")                                                                   \
    X(25, texImage2D_06, "u:target i:level i:internalFormat u:format u:type i:premultiply i:sourceKind i:source") \
    X(26, texImage2D_09,                                                                                    \
      "u:target i:level i:internalFormat i:width i:height i:border u:format u:type i:premultiply "           \
      "i:sourceKind i:source")                                                                              \
    X(27, texSubImage2D, "u:target i:level i:x i:y u:format u:type i:premultiply i:sourceKind i:source")    \
    X(28, texParameterf, "u:target u:pname f:param")                                                        \
    X(29, texParameteri, "u:target u:pname i:param")                                                        \
    X(30, activeTexture, "u:texture")                                                                       \
    X(31, getShaderInfoLog, "")                                                                             \
    X(32, uniform1f, "i:location f:x")                                                                      \
    X(33, uniform1i, "i:location i:x")                                                                      \
    X(34, uniform2f, "i:location f:x f:y")                                                                  \
    X(35, uniform2i, "i:location i:x i:y")                                                                  \
    X(36, uniform3f, "i:location f:x f:y f:z")                                                              \
    X(37, uniform3i, "i:location i:x i:y i:z")                                                              \
    X(38, uniform4f, "i:location f:x f:y f:z f:w")                                                          \
    X(39, uniform4i, "i:location i:x i:y i:z i:w")                                                          \
    X(40, uniform1fv, "i:location b:values")                                                                \
    X(41, uniform1iv, "i:location b:values")                                                                \
    X(42, uniform2fv, "i:location b:values")                                                                \
    X(43, uniform2iv, "i:location b:values")                                                                \
    X(44, uniform3fv, "i:location b:values")                                                                \
    X(45, uniform3iv, "i:location b:values")                                                                \
    X(46, uniform4fv, "i:location b:values")                                                                \
    X(47, uniform4iv, "i:location b:values")                                                                \
    X(48, uniformMatrix2fv, "i:location u:transpose b:values")                                              \
    X(49, uniformMatrix3fv, "i:location u:transpose b:values")                                              \
    X(50, uniformMatrix4fv, "i:location u:transpose b:values")                                              \
    X(51, vertexAttribPointer, "i:location i:size u:type u:normalized i:stride i:offset")                   \
    X(52, enableVertexAttribArray, "i:location")                                                            \
    X(53, blendFunc, "u:sfactorDfactor")                                                                    \
    X(54, bufferSubData, "u:target i:offset B:data")                                                        \
    X(55, drawElements, "u:mode i:count u:type i:offset")                                                   \
    X(56, deleteTexture, "i:texture")                                                                       \
    X(57, drawArrays, "u:mode i:first i:count")                                                             \
    X(58, bindAttribLocation, "i:program u:index t:name")                                                   \
    X(59, cullFace, "u:mode")                                                                               \
    X(60, createFramebuffer, "i:id")                                                                        \
    X(61, getParameter, "u:pname i:id")                                                                     \
    X(62, bindFramebuffer, "u:target i:framebuffer")                                                        \
    X(63, depthFunc, "u:func")                                                                              \
    X(64, depthMask, "u:flag")                                                                              \
    X(65, depthRange, "f:near f:far")                                                                       \
    X(66, stencilFunc, "u:func i:ref u:mask")                                                               \
    X(67, stencilMask, "u:mask")                                                                            \
    X(68, stencilOp, "u:fail u:zfail u:zpass")                                                              \
    X(69, deleteBuffer, "i:buffer")                                                                         \
    X(70, deleteFramebuffer, "i:framebuffer")                                                               \
    X(71, deleteProgram, "i:program")                                                                       \
    X(72, deleteRenderbuffer, "i:renderbuffer")                                                             \
    X(73, deleteShader, "i:shader")                                                                         \
    X(74, isBuffer, "i:buffer")                                                                             \
    X(75, disableVertexAttribArray, "i:location")                                                           \
    X(76, scissor, "i:x i:y i:width i:height")                                                              \
    X(77, generateMipmap, "u:target")                                                                       \
    X(78, framebufferTexture2D, "u:target u:attachment u:textarget i:texture i:level")                      \
    X(79, checkFramebufferStatus, "u:target")                                                               \
    X(80, createRenderbuffer, "i:id")                                                                       \
    X(81, bindRenderbuffer, "u:target i:renderbuffer")                                                      \
    X(82, renderbufferStorage, "u:target u:internalFormat i:width i:height")                                \
    X(83, framebufferRenderbuffer, "u:target u:attachment u:renderbufferTarget i:renderbuffer")             \
    X(84, blendFuncSeparate, "u:srcRGBDstRGB u:srcAlphaDstAlpha")                                           \
    X(85, frontFace, "u:mode")                                                                              \
    X(86, getActiveAttrib, "i:program i:index")                                                             \
    X(87, getActiveUniform, "i:program i:index")

namespace omsa {

// The enum is scoped because its names come straight from the rows, and words such as clear,
// enable or viewport would otherwise become plain names of the namespace. The names must be unique
// C++ identifiers, so the two forms of bufferData and of texImage2D need their suffixes. The fixed
// 32-bit type can hold whatever number a record's command word has, but a cast to it checks
// nothing: 88 or more gives a value without an enumerator. Such a number has to be compared with
// kWebGLCmdCount before it selects a table element.
enum class JCWebGLCmd : uint32_t {
// Takes the id and the name of a row and drops the argument text, so row 13 becomes useProgram =
// 13. The value is written out instead of counted, so moving a row would keep its enumerator and
// change only its place in the table below. The macro ends with the enum, which leaves its name
// free for another list.
#define OMSA_X(id, name, args) name = id,
    OMSA_WEBGL_CMDS(OMSA_X)
#undef OMSA_X
};

// The same rows with their argument text kept. The text gives the order within the record, which
// is not always that of the WebGL call: bufferData_vector has the usage before the data, and
// getUniformLocation carries the location number to fill, since a record returns nothing. Packed
// words count as one argument: blendFunc with GL_SRC_ALPHA (0x0302) and GL_ONE_MINUS_SRC_ALPHA
// (0x0303) travels as 0x03030302, and a viewport of 800 x 600 has 600 * 65536 + 800 = 39322400 as
// its second word. Being inline, the table is one object however many sources include it.
inline constexpr JCCmdInfo kWebGLCmds[] = {OMSA_WEBGL_CMDS(OMSA_CMD_INFO)};
// Stops the build when cmdIdsInOrder rejects the table. The enum alone would accept repeated,
// skipped or exchanged numbers without a word, while a lookup by index relies on their order. With
// rows 55 and 57 exchanged, index 55 would describe the three arguments of drawArrays, although
// the enum value 55 still means drawElements, whose records have four.
static_assert(cmdIdsInOrder(kWebGLCmds));
// Taken from the array itself, so it follows the rows: 88 now, one more than the largest id. An id
// has an element exactly when it is below this count, and as both are unsigned there is no
// negative case to test. It has to stand after the table, whose size is known only once its rows
// are there.
constexpr uint32_t kWebGLCmdCount = sizeof kWebGLCmds / sizeof kWebGLCmds[0];

// Puts the table and its count side by side, since a pointer to the first element does not tell
// how many follow; the count of another table here could let an id through that has no element.
// The values are matched to the members of JCCmdStream by position, so a change of their order
// there needs the same change here. Several neighbours are plain strings, and exchanging two of
// them would still compile. All of it is constant, so the descriptor can be used before the
// program's dynamic initialisation has run.
inline constexpr JCCmdStream kWebGLStream{
    "WebGL", "JCWebGLRender::dispatchRenderCmd", "WebGL", "gl render ", kWebGLCmds, kWebGLCmdCount,
    nullptr, ",lastCmd=0,numberRenderCmd=0"};

}  // namespace omsa
