#pragma once
// Pictures of the screen. The engine's capture (brenn.captureScreen) turns the GL view's
// snapshot into the RGBA bytes a script receives: the image drawn into a bitmap context
// of its size, 8 bits a component, alpha premultiplied and last, rows of width · 4 bytes
// from the top. getScreenImageWithCompletionBlock takes a picture of what the player
// sees, every shown window drawn over the game, for the application.
//
// A capture's work moves by posted closures: the bitmap is made on the shotter's serial
// queue ("OmsaScreenShotter.queue", a thread of its own), drawn on the main run loop,
// made an image on the queue again and handed over on the main run loop. Every capture
// asked for ends in exactly one call of its completion: with null when the shotter went
// away first or the screen has no pixels.
#include <cstdint>
#include <functional>
#include <memory>

#include "oskit/Image.h"

namespace omsa {
class JCWorkerThread;
}

class OmsaScreenShotter {
public:
    using Completion = std::function<void(std::shared_ptr<const oskit::Image>)>;

    // An RGBA8 bitmap context: width · height pixels, rows of width · 4 bytes from the
    // top, alpha premultiplied and last.
    struct BitmapContext {
        int width = 0;
        int height = 0;
        std::unique_ptr<uint8_t[]> data;
        size_t bytesPerRow() const { return static_cast<size_t>(width) * 4; }
        size_t length() const { return bytesPerRow() * static_cast<size_t>(height); }
    };

    // The shared shotter, made once on the first call, for the whole process; any thread.
    static OmsaScreenShotter* GetInstance();

    OmsaScreenShotter();
    // Main thread: stops the queue; a capture still under way completes with null.
    ~OmsaScreenShotter();
    OmsaScreenShotter(const OmsaScreenShotter&) = delete;
    OmsaScreenShotter& operator=(const OmsaScreenShotter&) = delete;

    // Any thread: a picture of the screen as the player sees it, the screen's size times
    // its scale in pixels, handed to done on the main run loop. The game's pixels come
    // from the runtime host's GL view when its drawable has that size; the shown
    // windows are drawn over them (over black without them).
    void getScreenImageWithCompletionBlock(Completion done);

    // The image drawn into a new bitmap context (premultiplied), its bytes copied into a
    // new block the caller owns and length set to their number. Null, length untouched,
    // when no context can be made.
    static std::unique_ptr<char[]> convertUIImageToBitmapRGBA8(const oskit::Image& image, int& length);
    // A context of the image's size over freshly allocated memory, not yet drawn into;
    // null, with "Bitmap context not created" or "Error allocating memory for bitmap"
    // logged, for an image without pixels or too large to hold.
    static std::unique_ptr<BitmapContext> newBitmapRGBA8ContextFromImage(const oskit::Image& image);

private:
    std::shared_ptr<omsa::JCWorkerThread> m_pScreenImgQueue;
};
