// tarkoBT: plays a game bundle on the Brenn runtime, headless or in an X11 window. It
// installs the game SDK's facade, launches the application delegate (the view
// controller's GL view and runtime host, which reads the bundle's config.ini; the launch
// view; the SDK probe), and runs the main loop (posted main-thread work and the view's
// drawing at its preferred rate) until the time given by --seconds or --frames is up,
// the --sim script quits, the window is closed, or SIGINT or SIGTERM comes.
#include <JavaScriptCore/JavaScript.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "brenn/JCScriptRuntime.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/util/Log.h"
#include "oskit/Device.h"
#include "oskit/DisplayLink.h"
#include "oskit/EventLog.h"
#include "oskit/Font.h"
#include "oskit/GlView.h"
#include "oskit/Home.h"
#include "oskit/Keyboard.h"
#include "oskit/Keychain.h"
#include "oskit/LocalNotification.h"
#include "oskit/RunLoop.h"
#include "oskit/SanitizedBuild.h"
#include "oskit/ScreenDriver.h"
#include "oskit/StoreKit.h"
#include "oskit/TemporaryFile.h"
#include "oskit/TouchDispatcher.h"
#include "oskit/UserDefaults.h"
#include "oskit/WebView.h"
#include "oskit/web/WebEngine.h"
#include "platform/CToObjectC.h"
#include "platform/OmsaToast.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"
#include "render/codecs/PngCodec.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDK.h"
#include "tarkoBT/AppDelegate.h"
#include "tarkoBT/HomeLock.h"
#include "tarkoBT/Options.h"
#include "tarkoBT/SdkHarness.h"
#include "tarkoBT/SimScript.h"
#include "tarkoBT/StopSignals.h"
#include "tarkoBT/iap/IAPManager.h"

namespace {

// A snapshot that shows a missing-glyph box, lacks a picture its views name or cuts a
// label's text says so on standard error, once a kind: "tarkoBT: snapshot FILE: no font
// has U+4E00 ...", "tarkoBT: snapshot FILE: pictures not found: NAME ..." and
// "tarkoBT: snapshot FILE: texts cut by their boxes: "TEXT" ...".
void reportUndrawn(const std::string& path, const oskit::PaintReport& report) {
    if (!report.missingCharacters.empty()) {
        std::set<char32_t> seen(report.missingCharacters.begin(), report.missingCharacters.end());
        std::string line = "tarkoBT: snapshot " + path + ": no font has";
        for (const char32_t cp : seen) {
            char code[16];
            std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(cp));
            line += code;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (!report.missingImages.empty()) {
        std::set<std::string> seen(report.missingImages.begin(), report.missingImages.end());
        std::string line = "tarkoBT: snapshot " + path + ": pictures not found:";
        for (const std::string& name : seen) line += " " + name;
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (!report.cutTexts.empty()) {
        std::set<std::string> seen(report.cutTexts.begin(), report.cutTexts.end());
        std::string line = "tarkoBT: snapshot " + path + ": texts cut by their boxes:";
        for (const std::string& text : seen) line += " \"" + text + "\"";
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Controls a player cannot bring into sight on the screen the snapshot shows, on one
// line: "tarkoBT: snapshot FILE: controls out of reach: payBtn (TCPayVC, 15,358
// 637x44); ...".
void reportOutOfReach(const std::string& path) {
    const std::vector<oskit::ScreenDriver::OutOfReach> controls = oskit::ScreenDriver::controlsOutOfReach();
    if (controls.empty()) return;
    std::string line = "tarkoBT: snapshot " + path + ": controls out of reach:";
    const char* separator = " ";
    for (const oskit::ScreenDriver::OutOfReach& c : controls) {
        char frame[96];
        std::snprintf(frame, sizeof frame, "%g,%g %gx%g", c.frame.x, c.frame.y, c.frame.width, c.frame.height);
        line += separator + c.control + " (" + c.screen + ", " + frame + ")";
        separator = "; ";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The SDK's toasts ("toast") that a window in front paints over, and what screens show
// that does not fit their bars, a line each: "tarkoBT: snapshot FILE: toasts out of
// sight: "复制成功"" and "tarkoBT: snapshot FILE: screens that do not fit their bars:
// webView (TCWebPayVC, 0,0 375x667) under a bar; ...".
void reportUnseen(const std::string& path) {
    const std::vector<std::string> toasts = oskit::ScreenDriver::outOfSight("toast");
    if (!toasts.empty()) {
        std::string line = "tarkoBT: snapshot " + path + ": toasts out of sight:";
        for (const std::string& text : toasts) line += " \"" + text + "\"";
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    const std::vector<oskit::ScreenDriver::Misfit> misfits = oskit::ScreenDriver::misfits();
    if (misfits.empty()) return;
    std::string line = "tarkoBT: snapshot " + path + ": screens that do not fit their bars:";
    const char* separator = " ";
    for (const oskit::ScreenDriver::Misfit& m : misfits) {
        char frame[96];
        std::snprintf(frame, sizeof frame, "%g,%g %gx%g", m.frame.x, m.frame.y, m.frame.width, m.frame.height);
        line += separator + m.view + " (" + m.screen + ", " + frame + ") " + m.fault;
        separator = "; ";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// A bundle can be played when its directory can be listed and its start script read.
// One without a readable config.ini plays with the defaults, and says so.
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
    const std::string config = dir + "/config.ini";
    if (access(config.c_str(), R_OK) != 0 || !std::filesystem::is_regular_file(config)) {
        std::fprintf(stderr, "tarkoBT: the bundle %s has no readable config.ini: the defaults are used\n", dir.c_str());
    }
    return true;
}

// What the simulation script's commands act on: the view tree (touches over an overlay
// reach the overlay, the rest the view controller's touch methods), the view
// controller's memory warning, the host's script runner, the view's pixels, the SDK's
// probe and the main loop.
class ProgramTarget : public SimScript::Target {
public:
    ProgramTarget(AppDelegate& app, const std::shared_ptr<oskit::RunLoop>& mainLoop, SdkHarness& sdk)
        : m_kApp(app),
          m_kController(app.rootViewController()),
          m_kHost(*m_kController.host()),
          m_pLoop(mainLoop),
          m_kSdk(sdk) {}

    // A command was refused: the run stops, with status 2.
    bool failed() const { return m_bFailed; }

    void touches(oskit::TouchPhase phase, const oskit::TouchSet& touches, const oskit::TouchEvent& event) override {
        dispatcher()->dispatch(phase, touches, event);
    }
    void memoryWarning() override { m_kController.didReceiveMemoryWarning(); }
    void probe(bool up) override { m_kApp.probe().report(up); }
    void sdkInit() override { m_kSdk.init(); }
    bool sdkSet(const std::string& key, const std::string& value, std::string& error) override {
        return m_kSdk.set(key, value, error);
    }
    bool sdkShow(const std::string& name, const std::string& json, std::string& error) override {
        return m_kSdk.show(name, json, error);
    }
    bool sdkPush(const std::string& name, const std::string& json, std::string& error) override {
        return m_kSdk.push(name, json, error);
    }
    void sdkToast(const std::string& text) override { m_kSdk.toast(text); }
    bool sdkRole(const std::string& json, std::string& error) override { return m_kSdk.role(json, error); }
    // URLs another application opens this one with reach the SDK as the system hands
    // them over: through the application delegate and the facade.
    void sdkUrl(const std::string& url) override { m_kApp.handleOpenURL(url); }
    void sdkOrientation() override { m_kSdk.orientation(); }
    void sdkLogout() override { m_kSdk.logout(); }
    void sdkLogin() override { m_kSdk.login(); }
    bool sdkPay(const std::string& json, std::string& error) override { return m_kSdk.pay(json, error); }
    bool sdkActivity(const std::string& json, std::string& error) override { return m_kSdk.activity(json, error); }
    // A probe of the SDK's host under way may start the SDK: it is waited for first.
    bool sdkIdle(std::function<void()> done) override {
        m_kApp.probe().whenProbed([this, done = std::move(done)]() mutable { m_kSdk.idle(std::move(done)); });
        return true;
    }
    void alipay(const std::string& status, const std::string& memo) override {
        m_kApp.handleOpenURL(SdkHarness::alipayURL(status, memo));
    }
    // The game has no bridge method for it: the switch comes from the harness, with the
    // view controller as the facade's delegate, as a game's own button would call it.
    void sdkSwitchAccount() override {
        if (ZUGameSDK* facade = ZUGameSDK::available("switchAccountWithController:delegate:")) {
            facade->switchAccountWithController(m_kController.view(), &m_kController);
        }
    }
    oskit::TouchDispatcher* dispatcher() override { return m_kController.touchDispatcher(); }
    void alerts(bool hostPresses) override { m_kHost.setPressesAlerts(hostPresses); }
    bool pressAlert(std::string& error) override {
        if (m_kHost.pressAlertOK()) return true;
        error = "no alert on screen to press OK on";
        return false;
    }
    // A user taps the newest toast at its centre, as a touch that goes down and up.
    bool tapToast(std::string& error) override {
        const std::vector<std::shared_ptr<OmsaToast>> toasts = OmsaToast::shownToasts();
        if (toasts.empty()) {
            error = "no toast on screen to tap";
            return false;
        }
        const oskit::View& box = *toasts.back()->m_pContentView;
        const oskit::Point at = box.convertToRoot(box.bounds().center());
        auto touch = std::make_shared<oskit::Touch>(at.x, at.y);
        for (oskit::TouchPhase phase : {oskit::TouchPhase::Began, oskit::TouchPhase::Ended}) {
            if (phase == oskit::TouchPhase::Ended) touch->moveTo(at.x, at.y, phase);
            const oskit::TouchSet touches{touch};
            oskit::TouchEvent event;
            event.allTouches = touches;
            dispatcher()->dispatch(phase, touches, event);
        }
        return true;
    }
    // The next command waits for the text: done comes to the main loop once the script
    // thread has run it (behind what it posted there), or once the closure was dropped
    // (no script thread to take it).
    bool eval(const std::string& script, std::function<void()> done) override {
        struct DoneOnRelease {
            DoneOnRelease(std::shared_ptr<oskit::RunLoop> l, std::function<void()> d)
                : loop(std::move(l)), done(std::move(d)) {}
            ~DoneOnRelease() { loop->post(std::move(done)); }
            std::shared_ptr<oskit::RunLoop> loop;
            std::function<void()> done;
        };
        auto release = std::make_shared<DoneOnRelease>(m_pLoop, std::move(done));
        omsa::JCScriptRuntime* runtime = m_kHost.scriptRuntime();
        if (runtime == nullptr || runtime->threadCmdMgr() == nullptr) return true;
        runtime->threadCmdMgr()->postToJS([script, release]() mutable {
            CToObjectCRunJS(script.c_str());
            release.reset();
        });
        return true;
    }
    bool ticks(long n, std::function<void()> done) override {
        m_kHost.whenFrameTicks(m_kHost.frameTicks() + n, std::move(done));
        return true;
    }
    bool snapshot(const std::string& path, std::string& error) override {
        oskit::GlView* view = m_kController.view();
        if (view == nullptr) {
            error = "no GL view to take a snapshot of";
            return false;
        }
        std::vector<uint8_t> pixels = view->screenRGBA();
        // The GL view is an opaque layer: the screen shows no alpha.
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        if (!omsa::saveAsPng(reinterpret_cast<const char*>(pixels.data()), view->drawableWidth(),
                             view->drawableHeight(), path.c_str())) {
            error = "cannot write the snapshot " + path;
            return false;
        }
        reportUndrawn(path, view->lastPaintReport());
        reportOutOfReach(path);
        reportUnseen(path);
        return true;
    }
    // The program ends once the script thread has run what was handed to it before: the
    // stop rides on a closure posted behind those, and comes when that closure has run or
    // was dropped (no script thread to take it).
    void quit() override {
        struct StopOnRelease {
            explicit StopOnRelease(std::shared_ptr<oskit::RunLoop> l) : loop(std::move(l)) {}
            ~StopOnRelease() { loop->stop(); }
            std::shared_ptr<oskit::RunLoop> loop;
        };
        auto stop = std::make_shared<StopOnRelease>(m_pLoop);
        omsa::JCScriptRuntime* runtime = m_kHost.scriptRuntime();
        if (runtime == nullptr || runtime->threadCmdMgr() == nullptr) return;
        runtime->threadCmdMgr()->postToJS([stop]() mutable { stop.reset(); });
    }
    void fail() override {
        m_bFailed = true;
        m_pLoop->stop();
    }

private:
    AppDelegate& m_kApp;
    ViewController& m_kController;
    brennRuntime& m_kHost;
    const std::shared_ptr<oskit::RunLoop> m_pLoop;
    SdkHarness& m_kSdk;
    bool m_bFailed = false;
};

// The options and the files they name; -1 when the run goes on, else the exit status.
int readArguments(int argc, char** argv, Options& options, std::vector<SimScript::Command>& simCommands) {
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tarkoBT: %s\n%s", error.c_str(), kUsageLine);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(SimScript::help().c_str(), stdout);
        std::fputs(kUsageEnd, stdout);
        return 0;
    }
    if (options.version) return 0;
    if (!options.sim.empty() && !SimScript::load(options.sim, simCommands, error)) {
        std::fprintf(stderr, "tarkoBT: --sim %s\n", error.c_str());
        return 2;
    }
    if (!options.events.empty() && !oskit::EventLog::shared().open(options.events, error)) {
        std::fprintf(stderr, "tarkoBT: --events %s\n", error.c_str());
        return 2;
    }
    return -1;
}

// The folders in which the program itself replaces whole files through temporaries
// (oskit/TemporaryFile.h), the home set: the stores (keychain, user defaults and the
// vendor identifier, payment queue, notification schedule) and, under the writable root,
// the engine's app cache (the scripts' saves, the images' restore files), each of its
// applications' folders (file table, saved music) with their resource ids, the local
// storage and the market's data files. Nothing below them is the program's own: the
// game keeps its files there, and another home may lie there.
std::vector<std::string> ownWriteFolders(const std::string& home) {
    namespace fs = std::filesystem;
    const std::string writableRoot = home + "/Library/Caches/";
    std::vector<std::string> folders = {
        fs::path(oskit::Keychain::path()).parent_path().string(),
        fs::path(oskit::UserDefaults::path()).parent_path().string(),
        fs::path(oskit::Device::vendorIdPath(home)).parent_path().string(),
        fs::path(oskit::PaymentQueue::queuePath()).parent_path().string(),
        fs::path(oskit::LocalNotificationStore::shared().path()).parent_path().string(),
        writableRoot + "appCache",
        writableRoot + "localstorage",
        writableRoot + "marketInfo",
    };
    // The file cache names an application's folder "app" until one is chosen, then by
    // eight hexadecimal digits of its URL's hash.
    std::error_code ec;
    for (fs::directory_iterator it(writableRoot + "appCache", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool hashed = name.size() == 8 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
        std::error_code typeError;
        if ((name != "app" && !hashed) || !it->is_directory(typeError) || it->is_symlink(typeError)) continue;
        folders.push_back(it->path().string());
        folders.push_back((it->path() / "sourceid").string());
    }
    return folders;
}

// The bundle checked, the home made and locked, the device and the screen set up; false
// (and why on standard error) when the run cannot go on.
bool takeHomeAndBundle(const Options& options, HomeLock& homeLock) {
    std::string error;
    std::error_code ec;
    const std::filesystem::path bundle = std::filesystem::absolute(options.bundle, ec);
    if (!checkBundle(bundle.string(), error)) {
        std::fprintf(stderr, "tarkoBT: %s\n", error.c_str());
        return false;
    }
    // Two bundles never share a home by default: one bundle's saves are not another's.
    std::filesystem::path canonicalBundle = std::filesystem::weakly_canonical(bundle, ec);
    if (ec) canonicalBundle = bundle.lexically_normal();
    const std::string home = options.home.empty() ? defaultHome(canonicalBundle.string()) : options.home;
    const std::string writableRoot = home + "/Library/Caches/";
    std::filesystem::create_directories(writableRoot, ec);
    if (ec) {
        std::fprintf(stderr, "tarkoBT: cannot create the writable root %s: %s\n", writableRoot.c_str(), ec.message().c_str());
        return false;
    }
    if (!homeLock.acquire(home, error)) {
        std::fprintf(stderr, "tarkoBT: %s\n", error.c_str());
        return false;
    }

    oskit::setHomeDirectory(std::filesystem::absolute(home).string());
    // A run ended in the middle of a save left the save's new file beside the old one:
    // the home is this run's alone now, so what ended runs left in its folders goes.
    const oskit::RemovedTemporaries removed = oskit::removeTemporaries(ownWriteFolders(home));
    if (removed.files > 0) {
        std::fprintf(stderr, "tarkoBT: removed %zu unfinished save%s (%llu bytes) left in %s\n", removed.files,
                     removed.files == 1 ? "" : "s", static_cast<unsigned long long>(removed.bytes), home.c_str());
    }
    // Mesa keeps compiled shaders in a cache under the user's own cache directory unless
    // told otherwise: it goes under the home, so that the program writes nowhere else.
    const std::string shaderCache = std::filesystem::absolute(home).string() + "/Library/ShaderCache";
    setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
    oskit::Bundle::main().setResourcePath(bundle.lexically_normal().string());
    oskit::Bundle::main().setInfoValue("CFBundleShortVersionString", TARKOBT_VERSION);
    oskit::Bundle::main().setInfoValue("CFBundleVersion", TARKOBT_VERSION);
    oskit::Device::current().setSystemVersion(options.osVersion);
    oskit::Screen::main().setSize(options.width, options.height);
    oskit::Screen::main().setScale(options.scale);
    return true;
}

// Ends the run after the main loop: the screens, the SDK and the engine go, in that
// order; the exit status. endsAtOnce: the process ends right after, without its static
// destructors, so the engine's objects are left to it.
int endRun(std::unique_ptr<AppDelegate> app, const StopSignals& stopSignals, bool simFailed, bool endsAtOnce) {
    // A window still open at the end lets go of its screens: a login window and its
    // screen hold each other while it is open.
    for (const std::shared_ptr<oskit::Window>& window : oskit::Window::windows())
        window->setRootViewController(nullptr);
    // The SDK is told of the end. The engine ends first: its script thread may still
    // report exceptions. A receipt verification still on its way is aborted: its
    // transaction stays in the payment queue for the next start.
    app->applicationWillTerminate();
    brennRuntime* host = app->rootViewController().host();
    if (endsAtOnce) host->leaveEngineToProcessEnd();
    host->destory();
    IAPManager::delInstance();
    const int exceptions = host->scriptExceptionCount();
    const bool scriptEnded = host->scriptsEndedCount() > 0;
    // The facade goes before the delegates it reports to.
    ZUGameSDK::install(nullptr);
    // The GL context and what the driver keeps for it go with the process, at once.
    oskit::GlView::leaveContextsToProcessEnd();
    app.reset();
    oskit::RunLoop::setMain(nullptr);
    // The notification store's last changes wait for no main loop now.
    oskit::LocalNotificationStore::shared().flush();
    oskit::EventLog::shared().close();

    if (exceptions > 0) {
        std::fprintf(stderr, "tarkoBT: %d uncaught script exception%s\n", exceptions, exceptions == 1 ? "" : "s");
    }
    if (const int signal = stopSignals.received(); signal != 0) return 128 + signal;
    if (simFailed) return 2;
    // A script that had to be ended at the stop hung its thread: the run is not clean,
    // whatever the exceptions.
    if (scriptEnded) return 4;
    return exceptions > 0 ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread inherits the mask and the signals
    // reach the watcher only.
    StopSignals::blockInThisThread();
    std::printf("tarkoBT %s (Brenn runtime, Linux)\n", TARKOBT_VERSION);
    std::fflush(stdout);

    Options options;
    std::vector<SimScript::Command> simCommands;
    if (const int status = readArguments(argc, argv, options, simCommands); status >= 0) return status;
    std::string error;
    // Headless nothing is heard: OpenAL Soft plays into its null device, unless the
    // environment names its drivers. A window plays on the system's sound device.
    if (!options.window) setenv("ALSOFT_DRIVERS", "null", 0);
    if (!options.fonts.empty()) oskit::Font::setSystemFontFiles(options.fonts);
    HomeLock homeLock;
    if (!takeHomeAndBundle(options, homeLock)) return 1;

    // The main loop's clock can jump forward for the harness's "advance".
    // The events carry its time: a script's events line up with what the script did.
    auto mainClock = std::make_shared<oskit::ShiftedClock>();
    std::shared_ptr<oskit::RunLoop> mainLoop = oskit::RunLoop::current(mainClock);
    oskit::EventLog::shared().setClock(mainClock);
    oskit::RunLoop::setMain(mainLoop);

    // SIGINT and SIGTERM end the main loop as the time limit does; the engine then
    // stops the clean way below. A stop that comes before the loop runs ends it at once.
    StopSignals stopSignals([loop = mainLoop](int signal) {
        std::fprintf(stderr, "tarkoBT: %s: stopping\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
        loop->stop();
    });

    // The launch: the root view controller's GL view (ES 3, else ES 2, drawn at the
    // display's full rate) and host, the launch view over it, the SDK probe's monitor.
    // Without a GL view there is no screen to play on: the program ends.
    // JavaScriptCore's one-time set-up, which its first context in the process pays
    // for, runs on a thread of its own beside the GL view's set-up (as long again)
    // instead of after it on the script thread.
    std::thread scriptEngineSetUp([] { JSGlobalContextRelease(JSGlobalContextCreate(nullptr)); });
    // The game SDK's facade is installed before the launch, so that the delegate's first
    // probe report already initialises it.
    ZUGameSDK::install(std::make_shared<ZUGameSDK>());
    auto app = std::make_unique<AppDelegate>();
    const bool launched = app->didFinishLaunchingWithOptions(
        {options.width, options.height, double(options.scale), options.gles, options.window}, *mainLoop, error);
    scriptEngineSetUp.join();
    if (!launched) {
        std::fprintf(stderr, "tarkoBT: %s\n", error.c_str());
        ZUGameSDK::install(nullptr);
        app.reset();
        oskit::RunLoop::setMain(nullptr);
        return 1;
    }
    ViewController& controller = app->rootViewController();
    brennRuntime* host = controller.host();
    oskit::GlView* view = controller.view();
    oskit::TouchDispatcher* touchDispatcher = controller.touchDispatcher();
    const double scale = oskit::Screen::main().scale();
    // Nobody can press an alert's button in headless play: the host presses "OK" itself.
    host->setPressesAlerts(true);
    SdkHarness sdk;

    // Windowed, the left mouse button is touch 0 and closing the window stops the
    // program; the window's events are taken before each frame.
    std::shared_ptr<oskit::Touch> mouse;
    auto windowEvent = [&](const oskit::WindowEvent& e) {
        if (e.kind == oskit::WindowEvent::Close) {
            mainLoop->stop();
            return;
        }
        const double x = e.x / scale, y = e.y / scale;
        oskit::TouchPhase phase = oskit::TouchPhase::Began;
        if (e.kind == oskit::WindowEvent::Press) {
            mouse = std::make_shared<oskit::Touch>(x, y);
        } else if (!mouse) {
            return;
        } else {
            phase = e.kind == oskit::WindowEvent::Motion ? oskit::TouchPhase::Moved : oskit::TouchPhase::Ended;
            mouse->moveTo(x, y, phase);
        }
        const oskit::TouchSet touches{mouse};
        oskit::TouchEvent event;
        event.allTouches = touches;
        touchDispatcher->dispatch(phase, touches, event);
        if (phase == oskit::TouchPhase::Ended) mouse.reset();
    };
    // Windowed, the keys typed reach the focused edit box as the keyboard's typing, at
    // the end of its text, and the keyboard (a phone's, 216 points high, at most half
    // the screen) comes up and goes away with the focus. With no edit box focused, they
    // go to the page touched last.
    if (options.window) {
        oskit::Keyboard::shared().setHeightOnFocus(std::min(216.0, oskit::Screen::main().height() / 2));
        view->setWindowKeyHandler([](const oskit::KeyEvent& key) {
            oskit::Keyboard& keyboard = oskit::Keyboard::shared();
            if (oskit::WebView* page = keyboard.firstResponder() == nullptr ? oskit::WebView::keyFocus() : nullptr) {
                page->typeText(key.kind == oskit::KeyEvent::Text        ? key.text
                               : key.kind == oskit::KeyEvent::Backspace ? std::string("\b")
                                                                        : std::string("\n"));
                return;
            }
            switch (key.kind) {
                case oskit::KeyEvent::Text: keyboard.insertText(key.text); break;
                case oskit::KeyEvent::Backspace: keyboard.deleteBackward(); break;
                case oskit::KeyEvent::Return: keyboard.insertText("\n"); break;
            }
        });
    }
    // Each refresh the view is laid out, then drawn.
    bool stopAfterDisplay = false;
    auto displayLink = std::make_unique<oskit::DisplayLink>(*mainLoop, view->preferredFramesPerSecond(), [&] {
        view->pollWindowEvents(windowEvent);
        controller.viewDidLayoutSubviews();
        view->display();
        if (stopAfterDisplay) mainLoop->stop();
    });
    // --frames N: the run ends once the script's frame loop has ticked N times and the
    // frame the last tick handed over, if any, is drawn: a tick hands its frame over
    // before it counts, and one still waiting is drawn by the next refresh.
    if (options.frames) {
        host->whenFrameTicks(*options.frames, [&] {
            if (host->frameWaiting()) {
                stopAfterDisplay = true;
            } else {
                mainLoop->stop();
            }
        });
    }
    // Headless, a game whose start script failed plays nothing more: the run ends once
    // the failure is reported (status 3). A window stays, to be looked at.
    if (!options.window) {
        host->setOnStartScriptFailed([loop = mainLoop] {
            std::fprintf(stderr, "tarkoBT: a start script failed: stopping\n");
            loop->stop();
        });
    }
    if (options.seconds) {
        // Beyond some 30 years the limit is as good as none (and would overflow the clock).
        const double seconds = std::min(*options.seconds, 1e9);
        const auto limit = std::chrono::duration_cast<oskit::Clock::duration>(std::chrono::duration<double>(seconds));
        mainLoop->addTimer(limit, false, [&](oskit::Timer&) { mainLoop->stop(); });
    }

    // The simulation script starts once the script thread's run loop exists, so that
    // what it hands to the script arrives after the start scripts have run.
    ProgramTarget target(*app, mainLoop, sdk);
    std::unique_ptr<SimScript> sim;
    std::shared_ptr<oskit::Timer> simStart;
    if (!options.sim.empty()) {
        sim = std::make_unique<SimScript>(std::move(simCommands), target);
        simStart = mainLoop->addTimer(std::chrono::milliseconds(1), true, [&](oskit::Timer& timer) {
            if (!host->jsRunLoop()) return;
            timer.invalidate();
            sim->start(mainLoop);
        });
    }
    mainLoop->run();

    if (simStart) simStart->invalidate();
    sim.reset();
    displayLink.reset();
    // Once everything that must reach a file is written, outside sanitized builds, whose
    // leak check needs the ordinary end, the rest (the engine's objects, the libraries'
    // and this program's static objects, the threads left parked, the memory) goes with
    // the process at once. A started web engine has its X server and its processes ended
    // and waited for by the ordinary end: none of them outlives the program. Nothing
    // starts it once the main loop has ended.
    const bool endsAtOnce = !oskit::kSanitizedBuild && !oskit::web::WebEngine::started();
    const int status = endRun(std::move(app), stopSignals, target.failed(), endsAtOnce);
    if (endsAtOnce) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
