// tarkoBT: plays a game bundle on the Brenn runtime, headless. It reads the bundle's
// config.ini, creates the GL view and the runtime host, and runs the main loop (posted
// main-thread work and the view's drawing at its preferred rate) until the time given
// by --seconds or --frames is up, the --sim script quits, or forever without them.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brenn/JCScriptRuntime.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/util/Log.h"
#include "oskit/Device.h"
#include "oskit/DisplayLink.h"
#include "oskit/GlView.h"
#include "oskit/Home.h"
#include "oskit/RunLoop.h"
#include "oskit/TouchDispatcher.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"
#include "render/PngCodec.h"
#include "tarkoBT/SimScript.h"

namespace {

struct Options {
    std::string bundle = "examples/hello";
    std::string home;
    int width = 1024;  // points; the scale is 1
    int height = 768;
    std::string osVersion = "12.0";
    int gles = 3;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string sim;
};

const char* const kUsage =
    "usage: tarkoBT [--bundle DIR] [--home DIR] [--size WxH] [--os-version V] [--gles 2|3]\n"
    "               [--seconds S] [--frames N] [--sim FILE]\n";

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            error = name.rfind("--", 0) == 0 ? "the option " + name + " needs a value" : "unknown argument " + name;
            return false;
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        errno = 0;
        if (name == "--bundle") {
            o.bundle = value;
        } else if (name == "--home") {
            o.home = value;
        } else if (name == "--os-version") {
            o.osVersion = value;
        } else if (name == "--size") {
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) {
                error = "--size takes WxH in points, such as 1024x768";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (name == "--gles") {
            if (value != "2" && value != "3") {
                error = "--gles takes 2 or 3";
                return false;
            }
            o.gles = value[0] - '0';
        } else if (name == "--sim") {
            o.sim = value;
        } else if (name == "--seconds") {
            const double s = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || errno != 0 || !(s >= 0)) {
                error = "--seconds takes a number of seconds";
                return false;
            }
            o.seconds = s;
        } else if (name == "--frames") {
            const long n = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || errno != 0 || n < 0) {
                error = "--frames takes a number of frames";
                return false;
            }
            o.frames = n;
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    return true;
}

std::string defaultHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/tarkoBT";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share/tarkoBT";
}

// A bundle can be played when its directory can be listed and its start script read.
bool checkBundle(const std::string& dir, std::string& reason) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        reason = "cannot read the bundle " + dir + ": " + std::strerror(errno);
        return false;
    }
    closedir(d);
    const std::string start = dir + "/scripts/apploader.js";
    if (access(start.c_str(), R_OK) != 0 || !std::filesystem::is_regular_file(start)) {
        reason = "the bundle " + dir + " has no readable scripts/apploader.js";
        return false;
    }
    return true;
}

// The GL view's own touches go to the host's touch callbacks, as the view controller
// forwards them.
void hostTouches(brennRuntime& host, oskit::TouchPhase phase, const oskit::TouchSet& touches,
                 const oskit::TouchEvent& event) {
    switch (phase) {
        case oskit::TouchPhase::Began:
            host.touchesBegan(touches, event);
            break;
        case oskit::TouchPhase::Moved:
            host.touchesMoved(touches, event);
            break;
        case oskit::TouchPhase::Ended:
            host.touchesEnded(touches, event);
            break;
        case oskit::TouchPhase::Cancelled:
            host.touchesCancelled(touches, event);
            break;
        case oskit::TouchPhase::Stationary:
            break;
    }
}

// What the simulation script's commands act on: the view tree (touches over an overlay
// reach the overlay, the rest the host's touch callbacks; straight to the host without
// a GL view), the host's memory warning and script runner, the view's pixels and the
// main loop.
SimScript::Target simTarget(brennRuntime& host, oskit::GlView* view, oskit::TouchDispatcher* dispatcher,
                            oskit::RunLoop& mainLoop) {
    SimScript::Target t;
    t.touches = [&host, dispatcher](oskit::TouchPhase phase, const oskit::TouchSet& touches,
                                    const oskit::TouchEvent& event) {
        if (dispatcher != nullptr) {
            dispatcher->dispatch(phase, touches, event);
        } else {
            hostTouches(host, phase, touches, event);
        }
    };
    t.memoryWarning = [&host] { host.didReceiveMemoryWarning(); };
    t.eval = [&host](const std::string& script) { host.runJS(script.c_str()); };
    t.snapshot = [view](const std::string& path, std::string& error) {
        if (view == nullptr) {
            error = "no GL view to take a snapshot of";
            return false;
        }
        const std::vector<uint8_t> pixels = view->snapshotRGBA();
        if (!omsa::saveAsPng(reinterpret_cast<const char*>(pixels.data()), view->drawableWidth(),
                             view->drawableHeight(), path.c_str())) {
            error = "cannot write the snapshot " + path;
            return false;
        }
        return true;
    };
    // The program ends once the script thread has run what was handed to it before: the
    // stop rides on a closure posted behind those, and comes when that closure has run or
    // was dropped (no script thread to take it).
    t.quit = [loop = mainLoop.shared_from_this()] {
        struct StopOnRelease {
            explicit StopOnRelease(std::shared_ptr<oskit::RunLoop> l) : loop(std::move(l)) {}
            ~StopOnRelease() { loop->stop(); }
            std::shared_ptr<oskit::RunLoop> loop;
        };
        auto stop = std::make_shared<StopOnRelease>(loop);
        omsa::JCScriptRuntime* runtime = omsa::JCScriptRuntime::s_JSRT;
        if (runtime == nullptr || runtime->m_pThreadCmdMgr == nullptr) return;
        runtime->m_pThreadCmdMgr->postToJS([stop]() mutable { stop.reset(); });
    };
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("tarkoBT %s (Brenn runtime, Linux)\n", TARKOBT_VERSION);
    std::fflush(stdout);

    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tarkoBT: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::vector<SimScript::Command> simCommands;
    if (!options.sim.empty() && !SimScript::load(options.sim, simCommands, error)) {
        std::fprintf(stderr, "tarkoBT: --sim %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path bundle = std::filesystem::absolute(options.bundle, ec);
    if (!checkBundle(bundle.string(), error)) {
        std::fprintf(stderr, "tarkoBT: %s\n", error.c_str());
        return 1;
    }
    const std::string home = options.home.empty() ? defaultHome() : options.home;
    const std::string writableRoot = home + "/Library/Caches/";
    std::filesystem::create_directories(writableRoot, ec);
    if (ec) {
        std::fprintf(stderr, "tarkoBT: cannot create the writable root %s: %s\n", writableRoot.c_str(), ec.message().c_str());
        return 1;
    }

    oskit::setHomeDirectory(std::filesystem::absolute(home).string());
    oskit::Bundle::main().setResourcePath(bundle.lexically_normal().string());
    oskit::Bundle::main().setInfoValue("CFBundleShortVersionString", TARKOBT_VERSION);
    oskit::Bundle::main().setInfoValue("CFBundleVersion", TARKOBT_VERSION);
    oskit::Device::current().setSystemVersion(options.osVersion);
    oskit::Screen::main().setSize(options.width, options.height);

    std::shared_ptr<oskit::RunLoop> mainLoop = oskit::RunLoop::current();
    oskit::RunLoop::setMain(mainLoop);

    // The GL view: ES 3, else ES 2, drawn at the display's full rate.
    const double scale = oskit::Screen::main().scale();
    std::unique_ptr<oskit::GlView> view = oskit::GlView::create(
        {static_cast<int>(options.width * scale), static_cast<int>(options.height * scale), options.gles}, &error);
    if (!view) {
        LOGE("iOS OpenGL ES 2.0 context created failed");
    } else if (view->apiVersion() == 3) {
        LOGI("iOS OpenGL ES 3.0 context created");
    } else {
        LOGI("iOS OpenGL ES 2.0 context created");
    }

    auto host = std::make_unique<brennRuntime>(view.get(), brennRuntime::Rect{0, 0, double(options.width), double(options.height)}, 3);

    long framesDrawn = 0;
    std::unique_ptr<oskit::DisplayLink> displayLink;
    if (view) {
        // Every draw of the view renders one frame of the engine.
        view->setDrawHandler([h = host.get()] { h->renderFrame(); });
        view->setPreferredFramesPerSecond(10000);
        displayLink = std::make_unique<oskit::DisplayLink>(*mainLoop, view->preferredFramesPerSecond(), [&] {
            view->display();
            if (options.frames && ++framesDrawn >= *options.frames) mainLoop->stop();
        });
    }
    if (options.frames && *options.frames == 0) mainLoop->stop();
    if (options.seconds) {
        const auto limit = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(*options.seconds));
        mainLoop->addTimer(limit, false, [&](oskit::Timer&) { mainLoop->stop(); });
    }

    // The simulation script starts once the script thread's run loop exists, so that
    // what it hands to the script arrives after the start scripts have run.
    std::unique_ptr<SimScript> sim;
    std::shared_ptr<oskit::Timer> simStart;
    std::unique_ptr<oskit::TouchDispatcher> touchDispatcher;
    if (view) {
        touchDispatcher = std::make_unique<oskit::TouchDispatcher>(
            *view, [h = host.get()](oskit::TouchPhase phase, const oskit::TouchSet& touches,
                                    const oskit::TouchEvent& event) { hostTouches(*h, phase, touches, event); });
    }
    if (!options.sim.empty()) {
        sim = std::make_unique<SimScript>(std::move(simCommands),
                                          simTarget(*host, view.get(), touchDispatcher.get(), *mainLoop));
        simStart = mainLoop->addTimer(std::chrono::milliseconds(1), true, [&](oskit::Timer& timer) {
            if (view && !host->jsRunLoop()) return;
            timer.invalidate();
            sim->start(mainLoop);
        });
    }
    mainLoop->run();

    if (simStart) simStart->invalidate();
    sim.reset();
    touchDispatcher.reset();
    displayLink.reset();
    host.reset();
    view.reset();
    oskit::RunLoop::setMain(nullptr);
    return 0;
}
