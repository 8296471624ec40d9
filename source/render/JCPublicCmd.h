#pragma once
// The public stream, dispatcher 0 of the render command stream. A public record is the
// dispatcher id 0, one of these command ids and the command's arguments; the
// script-side writers, the public dispatcher, tests and the record reference all use
// this one list (argument syntax in render/JCCmdReader.h).
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, args)
#define OMSA_PUBLIC_CMDS(X)                                   \
    X(0, startJSThread, "")                                   \
    X(1, createImage, "i:id h:handle")                        \
    X(2, deleteImage, "i:id")                                 \
    X(3, createHtml5Context, "i:id")                          \
    X(4, deleteHtml5Context, "i:id")                          \
    X(5, createWebGLContext, "i:id")                          \
    X(6, deleteWebGLContext, "i:id")                          \
    X(7, createNode, "i:id")                                  \
    X(8, deleteNode, "i:id")                                  \
    X(9, setContextType, "i:id i:type")                       \
    X(10, setHtml5CanvasSize, "i:id i:width i:height")        \
    X(11, createVetexBuffer, "i:id b:bytes")                  \
    X(12, createShader, "i:id t:vertex t:fragment")           \
    X(13, createGraphics, "i:id i:textBaseline")              \
    X(14, deleteGraphics, "i:id")                             \
    X(15, setRootNode, "i:node")                              \
    X(16, setMainCanvasScaleInfo, "f:sx f:sy f:tx f:ty")      \
    X(17, setMemoryCanvasClip, "i:id i:clip")                 \
    X(18, setFPSNode, "i:node")                               \
    X(19, setLoadingViewNode, "i:node")                       \
    X(20, createParticalTemplate2D, "i:id")                   \
    X(21, deleteParticalTemplate2D, "i:id")                   \
    X(22, registShaderDefine, "b:name l:value")               \
    X(23, setTransparentMode, "f:mode")                       \
    X(24, setImageReleaseSpaceTime, "i:ms")                   \
    X(25, PerfAddData, "i:id u:colour f:scale f:alert")       \
    X(26, PerfUpdateDt, "i:id f:value")                       \
    X(27, ImageEnableMerageInAtlas, "i:id i:merge")           \
    X(28, ImageReleaseTexture, "i:id")                        \
    X(29, deleteVetexBuffer, "i:id")

namespace omsa {

enum class JCPublicCmd : int32_t {
#define OMSA_X(id, name, args) name = id,
    OMSA_PUBLIC_CMDS(OMSA_X)
#undef OMSA_X
};

inline constexpr JCCmdInfo kPublicCmds[] = {OMSA_PUBLIC_CMDS(OMSA_CMD_INFO)};
static_assert(cmdIdsInOrder(kPublicCmds));

// The number of public commands; ids from here on are no public command.
constexpr int32_t kPublicCmdCount = sizeof kPublicCmds / sizeof kPublicCmds[0];

inline constexpr JCCmdStream kPublicStream{"public",  "JCPublicCmdDispath::dispatchRenderCmd",
                                           "public",  "public ",
                                           kPublicCmds, kPublicCmdCount};

}  // namespace omsa
