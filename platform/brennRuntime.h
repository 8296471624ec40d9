#pragma once
// The runtime host: the object the application creates once, on the main thread, to run
// the engine inside its GL view. It keeps the paths, the logical resolution, the alert
// queue, the network listener, the music player and the state of the script thread's
// run loop (its frame timer, the recorded loop and the stop flag), and supplies that
// loop's two timer targets. It keeps the canvas and the allowed orientations in step
// with the script's orientation requests and the device's turns, and answers audio
// interruptions and the application going to the background and back. Reached from
// everywhere through GetIOSBrennRuntime().
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/JCFileRes.h"
#include "common/util/JCLocked.h"
#include "oskit/ClassRegistry.h"
#include "oskit/NotificationCenter.h"
#include "oskit/Reachability.h"
#include "oskit/RunLoop.h"
#include "oskit/Touch.h"
#include "oskit/View.h"
#include "platform/JCMp3Player.h"
#include "platform/OmsaAlert.h"
#include "platform/OmsaEditBox.h"
#include "platform/OmsaEditBoxDelegate.h"
#include "platform/OmsaPlatformInterface.h"
#include "platform/OmsaWebView.h"

namespace oskit {
class GlView;
}
class Reflection;
class UIAssistantTouch;
namespace omsa {
class JCBrenn;
class JCIosFileSource;
class JCScriptRuntime;
class JCTouchFilter;
struct IOSTouch;
}

// Holds one closure posted to the script thread.
class FuncObj {
public:
    explicit FuncObj(std::function<void()> fn) : m_Fuction(std::move(fn)) {}
    const std::function<void()> m_Fuction;
};

class brennRuntime {
public:
    using Point = oskit::Point;
    using Rect = oskit::Rect;

    // The view's frame is in points; the view is borrowed and outlives the host.
    brennRuntime(oskit::GlView* view, const Rect& frame, int downloadThreadNum, const char* url = nullptr);
    ~brennRuntime();
    brennRuntime(const brennRuntime&) = delete;
    brennRuntime& operator=(const brennRuntime&) = delete;

    // The host stored by the constructor; null before and after it.
    static brennRuntime* GetIOSBrennRuntime();

    // 1 local Wi-Fi reachable, 4 internet reachable otherwise, 0 none; logs which.
    static int checkNetworkState();
    // Main thread: the network listener's change notification.
    void networkStateChange();
    // Main thread, or the script thread while it runs: the engine's script runtime; null
    // before onGLReady and after destory.
    omsa::JCScriptRuntime* scriptRuntime() const;
    // Main thread: the script runtime of the host stored by the constructor; null without
    // a host or an engine.
    static omsa::JCScriptRuntime* hostScriptRuntime();

    // Main thread, once (later calls do nothing): sets the canvas size in pixels and the
    // process paths, installs the bundle file source, builds and starts the engine and
    // readies the renderer's GL.
    void onGLReady(int width, int height, int downloadThreadNum);
    // Main thread, from every draw of the GL view: one frame of the renderer.
    void renderFrame();
    // Main thread: ends the script loop and the engine and deletes the engine.
    void destory();
    // Main thread, at the program's end, before destory, when the process then ends at
    // once (std::_Exit) without running static destructors: destory still ends the
    // engine and joins its threads, but leaves its objects (the renderer's textures,
    // fonts and buffers, held by the process's memory alone) to the process's end, which
    // takes them at once. Nothing in a sanitized build, whose leak check needs them
    // deleted.
    void leaveEngineToProcessEnd();

    // Main thread: the view's four touch callbacks. Only the event's touches are read:
    // each callback turns them into touch records for the touch filter.
    void touchesBegan(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void touchesMoved(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void touchesEnded(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    void touchesCancelled(const oskit::TouchSet& touches, const oskit::TouchEvent& event);
    // The touch slots: a slot's index is the touch id of the records. Add: the lowest
    // empty slot while fewer than 10 are taken, else -1. Find: the touch's slot or -1.
    // Remove: empties the touch's slot and returns it; a touch in no slot empties every
    // slot and gives -1.
    int AddTouchToArray(const std::shared_ptr<oskit::Touch>& touch);
    int FindTouchToArray(const std::shared_ptr<oskit::Touch>& touch) const;
    int RemoveTouchToArray(const std::shared_ptr<oskit::Touch>& touch);
    // Ends the touches in phase state (every touch for -1): a record for the fingers
    // lifted while others stay, then one for the last finger when none stays.
    void HandleTouchEnd(const oskit::TouchSet& touches, int state);
    // Hands the record to the touch filter, unless the current event is to be ignored.
    void sendTouchEvent(omsa::IOSTouch& touch, float ratio, int offset);

    // Main thread: the system is low on memory; the script is asked to collect twice.
    void didReceiveMemoryWarning();

    // ---- Orientation ----
    // Main thread: the script's orientation request. Codes 0 to 10 set the allowed
    // orientations (orientationMaskOf) and may ask the device to turn (0 landscape, 1
    // portrait, 6 and 7 landscape or portrait unless the status bar is already so, 8 and
    // 9 the other landscape and portrait); without a GL view they may turn the frame as
    // well. Every code, also those above 10, then recomputes the resolution and resizes
    // the assistant. Written to the event log as "orientation".
    void setScreenOrientation(int code);
    // The allowed orientations a request's code sets: 8 for 0, 2 for 1, 30 (all four) for
    // 2, 4 and 10, 24 for 6, 6 for 7, 16 for 8, 4 for 9; 0 (the mask stays) for the rest.
    static int orientationMaskOf(int code);
    // Any thread: the canvas in pixels the script's request `code` gives on the GL view's
    // screen, which does not turn: the canvas of the mask the request leaves, as at start
    // (startResolution, said in its line). False without a GL view: the frame turns, and
    // the canvas with it.
    bool turnedCanvas(int code, int& width, int& height) const;
    // Main thread: the resolution. With a GL view, the canvas's size in points; without
    // one, from the frame and the device's orientation: landscape (3, 4) puts the longer
    // side first, portrait (1, 2) the shorter; any other orientation leaves it as it is.
    void updateResolution();
    // Main thread: the device turned. Taken only when it faces 1 to 4, differs from the
    // last taken orientation and is allowed by the mask; a turn between portrait and
    // landscape (not the first one taken) gives the canvas of the shape turned to
    // (turnCanvas), unless it is the turn a request asked for, whose canvas the request
    // gave, and recomputes the resolution.
    void orientChange();
    // Any thread: the logical resolution in points (x the width, y the height).
    Point resolution() const { return m_pResolution->get(); }
    // The resolution of the canvas a game gets on a screen of w x h points that does not
    // turn, whose allowed orientations are mask: the screen's own size when the mask
    // allows its shape, else the largest size of the allowed shape, in the screen's
    // proportions, that the screen shows whole, said in a line that names what set the
    // mask (cause, such as "config.ini orientation=2"); 0 x 0 for a mask of no
    // orientation. The game starts with it, and a request of the script and a turn of
    // the device (fittedCanvas) turn to it.
    static Point startResolution(double w, double h, int mask, const std::string& cause);

    // ---- Audio interruptions and the lifecycle ----
    // Main thread: the audio session's interruption and the application becoming active.
    // A beginning interruption leaves no OpenAL context current; an ending one, while
    // the application is active, activates the session, makes the audio manager's
    // context current and has the script restore its audio; while it is not active, that
    // waits for the application to become active, which first sets the session's
    // category to ambient ("set audio session failed." when it cannot: nothing changes).
    void handleInterruption(const oskit::Notification& note);
    // Main thread: the motion sensor stops in the background and starts again in the
    // foreground; the script loop and the renderer keep running.
    void enterBackground();
    void enterForeground();
    // Any thread: evaluates the text on the script thread; dropped while no script
    // runtime can take it. Null does nothing.
    void runJS(const char* text);

    std::string getRootCachePath() const;
    std::string getResourcePath() const;

    // Script thread: every tick of the frame timer.
    void runJsLoop();
    // Any thread: raises the stop flag and brings the script loop's next tick forward,
    // behind what is already queued on it, so that a stop waits for no frame interval.
    void stopScriptLoop();
    // Script thread: each one-shot timer of a posted closure.
    void runFunc(oskit::Timer& timer, const FuncObj* obj);
    // Main thread: after the script loop stopped.
    void reset();

    // Main thread: a reflective call of the script, forwarded to m_pReflection.
    void callMethod(int objId, const std::string& className, const std::string& methodName, const std::string& param);
    // Main thread: the application hands a result of a reflective call to the script.
    void callbackToJSWithClassName(const std::string& className, const std::string& methodName,
                                   const oskit::Value& ret);
    void callbackToJSWithClass(const oskit::Class& cls, const std::string& methodName, const oskit::Value& ret);
    void callbackToJSWithObject(const oskit::Object* object, const std::string& methodName, const oskit::Value& ret);

    // Main thread: the display's vertical sync at time (milliseconds) for the script
    // runtime, which runs one extra frame update for it (at most one waits at a time);
    // nothing while no script runtime exists.
    void onVsync(double time);
    // Any thread: the hook every file the engine loads is offered to, with its length:
    // a block it returns (allocated with new[]) replaces the bytes, and the hook writes
    // the block's length; null keeps them. Null removes the hook.
    static void setFileDataHandler(omsa::FileDataHandler handler);

    // The script thread's recorded run loop; any thread.
    std::shared_ptr<oskit::RunLoop> jsRunLoop() const;
    void setJSRunLoop(std::shared_ptr<oskit::RunLoop> loop);

    // ---- What the program that plays a bundle needs of its host ----
    // Main thread: queues the text in the alert queue. While the host presses alerts
    // itself, it presses "OK" on each one right after it is shown, so that no alert
    // waits behind one nobody can press.
    void showAlert(const std::string& text);
    // Main thread: whether the host presses "OK" on every alert itself (off at first);
    // turning it on presses the alert on screen.
    void setPressesAlerts(bool on);
    // Main thread: presses "OK" on the alert on screen; false when none is.
    bool pressAlertOK();
    // Any thread: an uncaught script exception, as the line that names it. The line is
    // logged whatever the debug level, and counted.
    void scriptException(const std::string& line);
    // Any thread: the same exception again, counted and not logged.
    void scriptExceptionRepeated() { ++m_nScriptExceptions; }
    // Any thread: the uncaught script exceptions so far.
    int scriptExceptionCount() const { return m_nScriptExceptions.load(); }
    // Any thread: a script that did not return at a stop was ended.
    void scriptEnded() { ++m_nScriptsEnded; }
    // Any thread: how many times scripts were ended so far (once a generation at most).
    int scriptsEndedCount() const { return m_nScriptsEnded.load(); }
    // Any thread: what the main run loop runs each time a start script fails (none at
    // first). A failure that came while there was none is handed to the first handler
    // set after it: the start scripts run beside the rest of the launch.
    void setOnStartScriptFailed(std::function<void()> handler);
    // Script thread: a start script threw or did not parse, after its report; the
    // handler is posted to the main run loop.
    void startScriptFailed();
    // Any thread: once the script frame loop has ticked n times since the host was made
    // (counting every generation), done is posted to the main run loop; at once when it
    // has ticked that often already. Several may wait at once.
    void whenFrameTicks(long n, std::function<void()> done);
    // The ticks of the script frame loop since the host was made.
    long frameTicks() const { return m_nFrameTicks.load(); }
    // Main thread: whether a frame the script handed over waits for the next draw.
    bool frameWaiting() const;

    oskit::GlView* m_pGLKView = nullptr;
    bool m_bEngineInited = false;
    float m_fRetinaValue = 1.0f;
    std::string m_nsRootResourcePath;
    std::string m_nsRootCachePath;
    // The logical resolution, written on the main thread, read also by the script
    // thread's device queries.
    std::unique_ptr<omsa::JCLocked<Point>> m_pResolution = std::make_unique<omsa::JCLocked<Point>>();
    float m_fIOSVersion = 0;
    // Script thread only: the frame timer of the running script loop.
    std::shared_ptr<oskit::Timer> m_pNSTimer;
    std::unique_ptr<OmsaAlert> m_pOmsaAlert;
    std::unique_ptr<Reflection> m_pReflection;
    // Main thread: the last device orientation taken by orientChange; -1 at start.
    int m_nCurrentOrientation = -1;
    // Written by the script thread and the main thread, read on every tick.
    std::atomic<bool> m_bStopEngine{false};
    Rect m_initFrame;
    // Main thread: the frame the GL view should have now; without a GL view, orientation
    // requests swap its width and height.
    Rect m_currentFrame;
    std::shared_ptr<oskit::Reachability> m_pNetworkListener;
    // The floating assistant button over the GL view (held by the view too); null
    // without a GL view. Main thread only.
    std::shared_ptr<UIAssistantTouch> m_pAssistantTouch;
    // Main thread only: the touch filter, the touch slots and the number taken.
    std::unique_ptr<omsa::JCTouchFilter> m_pTouchFilter;
    std::array<std::shared_ptr<oskit::Touch>, 10> m_vTouch;
    int m_nTouchCount = 0;
    // How far (points) the edit box's delegate has moved the GL view up out of the
    // keyboard's way (negative), 0 while the view is in place. Touches need no
    // correction for it: their locations are taken in the GL view, which moved.
    int m_nGLViewOffset = 0;
    // While set, touch records are dropped (the keyboard is about to appear).
    bool m_bIgnoreCurEvent = false;
    // The engine, null until onGLReady and after destory.
    std::unique_ptr<omsa::JCBrenn> m_pBrennEngine;
    // destory lets go of the engine without deleting it (leaveEngineToProcessEnd).
    bool m_bLeaveEngineToProcessEnd = false;
    // The bundle file source installed as the engine's asset source.
    std::unique_ptr<omsa::JCIosFileSource> m_pAssetsFiles;

    // The platform object named by config.ini's platformClassName, created and sent
    // OP_Init once with the host (null without a name or when the class cannot be
    // created); written only then, read on the main and the script thread.
    std::shared_ptr<OmsaPlatformInterface> m_pMarket;
    // ---- The native edit box ----
    // Created with the host, before the engine starts, and kept for its life: the box
    // over the GL view (on no view without one) and its delegate, which the keyboard's
    // will-show and did-show notifications reach. Main thread, but for the box's copy
    // of its text.
    std::shared_ptr<OmsaEditBoxDelegate> m_pEditBoxDelegate;
    std::unique_ptr<OmsaEditBox> m_pEditBox;
    // Main thread: the GL view takes the frame (points); a change is recorded in the
    // event log as "glframe". Nothing without a GL view.
    void setGLViewFrame(const Rect& frame);

    // ---- Web page overlay ----
    // Created with the host, before the engine starts, and kept for its life; its view
    // sits over the GL view (when the host has one).
    std::unique_ptr<OmsaWebView> m_pWebView;

    // ---- Music ----
    // Created with the host, before the engine starts, and kept for its life. Main thread.
    std::unique_ptr<JCMp3Player> m_pMp3Player;

private:
    void setBrennRuntimeParam(oskit::GlView* view, int downloadThreadNum);
    void initPlatform();
    void initNetworkListener();
    void initExternalWebview();
    void addObservers();
    // Activates the session, makes the audio manager's context current and has the
    // script restore its audio.
    void resumeAudio();
    // Writes the canvas size to the event log as "resize" when it differs from the last
    // size written.
    void recordCanvasSize();
    void recordOrientation() const;
    // The canvas in pixels that the allowed orientations mask give on the GL view's
    // screen, which does not turn (startResolution, whose line names cause); false
    // without a GL view. Any thread: it reads what the constructor set.
    bool fittedCanvas(int mask, const std::string& cause, int& width, int& height) const;
    // Main thread: the device turned between portrait and landscape to device within the
    // allowed orientations mask. With a GL view the canvas becomes the one that fits the
    // screen of the orientations of mask in the shape turned to; without one, the
    // canvas's width and height swap. The canvas is flagged as changed.
    void turnCanvas(int device, int mask);
    void initEditBox();

    // Posts the waiting done of whenFrameTicks once the ticks have reached its count.
    void checkFrameTicks();

    mutable std::mutex m_kLoopLock;
    std::shared_ptr<oskit::RunLoop> m_pJSRunLoop;  // guarded by m_kLoopLock

    bool m_bPressesAlerts = false;  // main thread only
    // The host's notification observers, removed with the host.
    std::vector<uint64_t> m_vObservers;
    // Main thread: an interruption ended while the application was not active.
    bool m_bResumeAudioOnActive = false;
    // Main thread: setScreenOrientation is turning the device.
    bool m_bApplyingOrientation = false;
    // Main thread: the canvas size last written to the event log.
    int m_nRecordedCanvasWidth = -1;
    int m_nRecordedCanvasHeight = -1;
    // The edit box delegate's keyboard observers, removed with the host.
    std::vector<uint64_t> m_vKeyboardObservers;
    std::atomic<int> m_nScriptExceptions{0};
    std::atomic<int> m_nScriptsEnded{0};
    std::mutex m_kStartFailedLock;
    std::function<void()> m_fnStartScriptFailed;  // guarded by m_kStartFailedLock
    bool m_bStartScriptFailedUnhandled = false;     // guarded by m_kStartFailedLock
    std::atomic<long> m_nFrameTicks{0};
    // The lowest count whenFrameTicks waits for (none: the largest long), and by count
    // what each waiter then posts.
    std::atomic<long> m_nTickTarget;
    std::mutex m_kTickLock;
    std::multimap<long, std::function<void()>> m_mapTicksReached;  // guarded by m_kTickLock
};
