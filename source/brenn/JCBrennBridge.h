#pragma once
// Hands the results of a canvas's pixel read-back from the render thread to the script
// object "context" with the canvas's id, on the script thread. A result for an id with
// no live context is dropped there. Without a script runtime (null) nothing is posted.
#include <memory>
#include <string>

namespace omsa {

class JCScriptRuntime;

class JCBrennBridge {
public:
    // pixels: width x height RGBA rows, top row first, byteLength bytes; owned from here.
    static void getPixelsRenderToJS(JCScriptRuntime* runtime, std::unique_ptr<unsigned char[]> pixels, int byteLength,
                                    int canvasId, int width, int height);
    static void toBaseRenderToJS(JCScriptRuntime* runtime, const char* text, int canvasId);
};

}  // namespace omsa
