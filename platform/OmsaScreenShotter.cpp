/*
 * Takes pictures of the screen asynchronously and converts images to premultiplied RGBA bytes
 * synchronously. A screen capture is one shared Capture object passed from closure to closure
 * between the worker queue and the main run loop. Only the closure now holding it touches its size
 * and pixels, so it needs no lock. Wherever the chain breaks off, the last reference goes and the
 * destructor reports null. The conversion is separate and static: it uses neither the queue nor
 * the shared shotter.
 */
#include "platform/OmsaScreenShotter.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "common/JCWorkerThread.h"
#include "common/util/Log.h"
#include "oskit/Device.h"
#include "oskit/GlView.h"
#include "oskit/RunLoop.h"
#include "oskit/ViewPainter.h"
#include "oskit/Window.h"
#include "platform/brennRuntime.h"

namespace {

// One capture under way. Its completion runs exactly once on the main run loop: with the
// picture, or with null when the capture ends without one (its last closure dropped).
class Capture {
public:
    explicit Capture(OmsaScreenShotter::Completion done) : m_fnDone(std::move(done)) {}
    // After a successful finish this does nothing, since the completion has already been taken
    // out. It may run on either thread, whichever drops the last reference, which is why finish
    // posts the completion instead of calling it.
    ~Capture() { finish(nullptr); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    void finish(std::shared_ptr<const oskit::Image> image) {
        // Emptying the member first is what limits the completion to one call: a second finish
        // finds nothing and returns below. An empty completion passed in by the caller ends there
        // too.
        OmsaScreenShotter::Completion done = std::exchange(m_fnDone, nullptr);
        if (!done) return;
        if (std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main()) {
            main->post([done = std::move(done), image = std::move(image)] { done(image); });
        }
    }

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, rows from the top

private:
    OmsaScreenShotter::Completion m_fnDone;
};

// Main thread: what the player sees, into the capture's pixels.
void drawScreen(Capture& capture) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    oskit::GlView* view = host != nullptr ? host->m_pGLKView : nullptr;
    // Both sizes must match exactly, because the pixels are later wrapped in an image of the
    // capture's width and height. On a match the view's picture replaces the prepared black buffer
    // and the windows are not painted separately.
    if (view != nullptr && view->drawableWidth() == capture.width && view->drawableHeight() == capture.height) {
        capture.pixels = view->screenRGBA();
        return;
    }
    std::vector<const oskit::View*> roots;
    for (const auto& window : oskit::Window::windows()) roots.push_back(window.get());
    oskit::ViewPainter painter;
    // Paints straight into the existing buffer, so the queue step must already have sized it to
    // width · height · 4 bytes.
    painter.paint(roots, nullptr, capture.pixels.data(), capture.width, capture.height, oskit::Screen::main().scale());
}

}  // namespace

OmsaScreenShotter* OmsaScreenShotter::GetInstance() {
    static OmsaScreenShotter* const s_pShotter = new OmsaScreenShotter();
    return s_pShotter;
}

OmsaScreenShotter::OmsaScreenShotter() : m_pScreenImgQueue(std::make_shared<omsa::JCWorkerThread>()) {
    m_pScreenImgQueue->setThreadName("OmsaScreenShotter.queue");
    m_pScreenImgQueue->start();
}

OmsaScreenShotter::~OmsaScreenShotter() { m_pScreenImgQueue->stop(); }

void OmsaScreenShotter::getScreenImageWithCompletionBlock(Completion done) {
    auto capture = std::make_shared<Capture>(std::move(done));
    // Weak, because a closure waiting in the queue while owning that same queue would keep it
    // alive in a cycle. Once the shotter is gone the lock fails and the capture ends with null.
    std::weak_ptr<omsa::JCWorkerThread> queue = m_pScreenImgQueue;
    m_pScreenImgQueue->post([capture, queue] {
        const oskit::Screen& screen = oskit::Screen::main();
        const double scale = screen.scale();
        // Rounded and not cut off: 411 points at a scale of 2.625 give 1078.875, so 1079 pixels.
        capture->width = static_cast<int>(std::lround(screen.width() * scale));
        capture->height = static_cast<int>(std::lround(screen.height() * scale));
        // Returning early is enough to report null, as it drops the last reference to the capture.
        if (capture->width <= 0 || capture->height <= 0) return;
        // Opaque black: the screen behind every window.
        capture->pixels.assign(static_cast<size_t>(capture->width) * static_cast<size_t>(capture->height) * 4, 0);
        // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on.
        for (size_t i = 3; i < capture->pixels.size(); i += 4) capture->pixels[i] = 255;
        std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main();
        if (!main) return;
        // Views and windows are read on the main thread, so the drawing cannot stay on the queue.
        main->post([capture, queue] {
            drawScreen(*capture);
            // The shotter goes on the main thread only, so it cannot go meanwhile.
            if (std::shared_ptr<omsa::JCWorkerThread> q = queue.lock()) {
                q->post([capture] {
                    // The pixels are moved into the image, not copied, and the capture's buffer
                    // must not be used after this.
                    capture->finish(
                        std::make_shared<const oskit::Image>(capture->width, capture->height, std::move(capture->pixels)));
                });
            }
        });
    });
}

std::unique_ptr<OmsaScreenShotter::BitmapContext> OmsaScreenShotter::newBitmapRGBA8ContextFromImage(
    const oskit::Image& image) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    if (width <= 0 || height <= 0) {
        LOGE("Bitmap context not created");
        return nullptr;
    }
    // The script receives the length as an int.
    if (static_cast<int64_t>(width) * height > INT_MAX / 4) {
        // The limit is INT_MAX / 4 = 536870911 pixels: 23170 by 23170 still passes, 23171 by 23171
        // ends here. The product is taken in 64 bits so that it cannot overflow before the
        // comparison.
        LOGE("Error allocating memory for bitmap\n");
        return nullptr;
    }
    auto context = std::make_unique<BitmapContext>();
    context->width = width;
    context->height = height;
    // The nothrow form gives null instead of an exception, which the check below turns into a
    // logged failure. The bytes are left uninitialised, so the user of the context must write all
    // of them.
    context->data.reset(new (std::nothrow) uint8_t[context->length()]);
    if (!context->data) {
        LOGE("Error allocating memory for bitmap\n");
        return nullptr;
    }
    return context;
}

std::unique_ptr<char[]> OmsaScreenShotter::convertUIImageToBitmapRGBA8(const oskit::Image& image, int& length) {
    std::unique_ptr<BitmapContext> context = newBitmapRGBA8ContextFromImage(image);
    if (!context) return nullptr;
    // Drawing the image into the context: colours premultiplied by their alpha.
    const std::vector<uint8_t>& from = image.rgba();
    // The loop below reads length() bytes from the source, so a shorter buffer would be read past
    // its end.
    if (from.size() < context->length()) {
        LOGE("Error getting bitmap pixel data\n");
        return nullptr;
    }
    uint8_t* to = context->data.get();
    for (size_t i = 0; i < context->length(); i += 4) {
        const unsigned a = from[i + 3];
        // Adding 127 rounds to the nearest value: 201 at alpha 128 gives (25728 + 127) / 255 =
        // 101, where plain division gives 100. Alpha 255 keeps the colour and alpha 0 makes it 0.
        for (size_t c = 0; c < 3; ++c) to[i + c] = static_cast<uint8_t>((from[i + c] * a + 127) / 255);
        to[i + 3] = static_cast<uint8_t>(a);
    }
    auto bytes = std::make_unique<char[]>(context->length());
    std::memcpy(bytes.get(), to, context->length());
    // Fits an int because of the pixel limit checked when the context was made. Set only here, so
    // the failing paths leave the caller's value alone.
    length = static_cast<int>(context->length());
    return bytes;
}
