#pragma once
// The command ids of the public dispatcher, dispatcher 0 of the render command stream.
// A public record is the dispatcher id 0, one of these ids and the command's arguments;
// the script-side writers and the public dispatcher share this one list.
#include <cstdint>

namespace omsa {

enum class JCPublicCmd : int32_t {
    startJSThread = 0,
    createImage = 1,
    deleteImage = 2,
    createHtml5Context = 3,
    deleteHtml5Context = 4,
    createWebGLContext = 5,
    deleteWebGLContext = 6,
    createNode = 7,
    deleteNode = 8,
    setContextType = 9,
    setHtml5CanvasSize = 10,
    createVetexBuffer = 11,
    createShader = 12,
    createGraphics = 13,
    deleteGraphics = 14,
    setRootNode = 15,
    setMainCanvasScaleInfo = 16,
    setMemoryCanvasClip = 17,
    setFPSNode = 18,
    setLoadingViewNode = 19,
    createParticalTemplate2D = 20,
    deleteParticalTemplate2D = 21,
    registShaderDefine = 22,
    setTransparentMode = 23,
    setImageReleaseSpaceTime = 24,
    PerfAddData = 25,
    PerfUpdateDt = 26,
    ImageEnableMerageInAtlas = 27,
    ImageReleaseTexture = 28,
    deleteVetexBuffer = 29,
};

// The number of public commands; ids from here on are no public command.
constexpr int32_t kPublicCmdCount = 30;

}  // namespace omsa
