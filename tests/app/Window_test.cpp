// tarkoBT --window under an X server of its own (Xvfb): the window shows what the
// headless program would snapshot, the left mouse button reaches the script as touch 0,
// keys typed reach the focused edit box, and closing the window is a clean stop.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "servers/LoopbackServer.h"
#include "servers/SoundServer.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ReadPng.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace {

// An X server on a display number it picks itself, for the life of the object.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it takes connections.
        char buf[32] = {};
        size_t got = 0;
        while (got < sizeof buf - 1) {
            const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
            if (n <= 0 || buf[got + static_cast<size_t>(n) - 1] == '\n') {
                if (n > 0) got += static_cast<size_t>(n);
                break;
            }
            got += static_cast<size_t>(n);
        }
        close(fds[0]);
        std::string number(buf, got);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) m_sDisplay = ":" + number;
    }
    ~XServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    // ":N", empty when the server did not start.
    const std::string& display() const { return m_sDisplay; }

private:
    pid_t m_pid = -1;
    std::string m_sDisplay;
};

// The program beside the test on the display, its output in one pipe.
class Running : public omsa_test::ChildProcess {
public:
    Running(const std::vector<std::string>& args, const std::string& display)
        : ChildProcess(TARKOBT_BIN, args, {"DISPLAY=" + display, "ALSOFT_DRIVERS=null"}) {}
};

using omsa_test::readPng;

// A bundle at dir whose start script runs script, then prints "ready" at its tenth frame.
void writeBundle(const std::string& dir, const std::string& script) {
    omsa_test::writeFile(dir + "/config.ini", "orientation=24\n");
    omsa_test::writeFile(dir + "/scripts/runtimeInit.js", "var window = this;\n");
    omsa_test::writeFile(dir + "/scripts/apploader.js",
                         "brenn.setOnDraw(function () {});\n" + script +
                             "var frames = 0;\n"
                             "brenn.setOnFrame(function () { if (++frames === 10) print('ready'); });\n");
}

// A bundle that clears to a colour of its own each frame and prints its touches.
void makeBundle(const omsa_test::TempDir& dir) {
    writeBundle(dir / "bundle",
                "brenn.setTouchEvtFunction(function (code, id, name, x, y) {\n"
                "    print('touch ' + code + ' ' + id + ' ' + name + ' ' + x + ',' + y);\n"
                "});\n");
}

// The window of the name among the root's children; 0 when there is none.
Window findWindow(Display* display, const char* name) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::string(title) == name) found = children[i];
            XFree(title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// What the window shows, as RGBA rows (alpha 255); false when it cannot be read.
bool windowPixels(Display* display, Window window, int width, int height, std::vector<uint8_t>& rgba) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(pixel >> 16), p[1] = static_cast<uint8_t>(pixel >> 8);
            p[2] = static_cast<uint8_t>(pixel), p[3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
}

// The window manager's close, as a user clicks it.
void closeWindow(Display* display, Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

void sendButton(Display* display, Window window, int type, int x, int y) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = display;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(display);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    e.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
}

void sendMotion(Display* display, Window window, int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = display;
    e.xmotion.window = window;
    e.xmotion.root = DefaultRootWindow(display);
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = Button1Mask;
    e.xmotion.same_screen = True;
    XSendEvent(display, window, True, Button1MotionMask, &e);
}

// A key pressed and let go, as the keyboard map of the server gives the symbol.
void sendKey(Display* display, Window window, KeySym sym, unsigned state) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = display;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.state = state;
        e.xkey.same_screen = True;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
}


class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (m_kServer.display().empty()) GTEST_SKIP() << "no X server (Xvfb) could be started";
        makeBundle(m_dir);
    }
    std::vector<std::string> args(const std::string& sim = "") {
        std::vector<std::string> a{"--bundle", m_dir / "bundle", "--home", m_dir / "home", "--size", "320x200"};
        if (!sim.empty()) {
            omsa_test::writeFile(m_dir / "run.sim", sim);
            a.insert(a.end(), {"--sim", m_dir / "run.sim"});
        }
        return a;
    }
    // Once the program is ready, a connection of the test's own to the display and the
    // program's window on it (closed with the fixture).
    void findProgramWindow(Running& program) {
        ASSERT_TRUE(program.waitFor("ready\n")) << program.output();
        m_pDisplay = XOpenDisplay(m_kServer.display().c_str());
        ASSERT_NE(m_pDisplay, nullptr);
        m_nWindow = findWindow(m_pDisplay, "tarkoBT");
        ASSERT_NE(m_nWindow, 0u) << "no window named tarkoBT";
    }
    // The picture a headless run of the program with these arguments snapshots.
    void headlessSnapshot(std::vector<std::string> a, int& width, int& height, std::vector<uint8_t>& rgba) {
        omsa_test::writeFile(m_dir / "shot.sim", "wait 0.1\nsnapshot " + (m_dir / "ref.png") + "\nquit\n");
        a.insert(a.end(), {"--sim", m_dir / "shot.sim"});
        Running headless(a, m_kServer.display());
        ASSERT_EQ(headless.finish(), 0) << headless.output();
        ASSERT_TRUE(readPng(m_dir / "ref.png", width, height, rgba));
    }
    void TearDown() override {
        if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
    }


    XServer m_kServer;
    omsa_test::TempDir m_dir;
    Display* m_pDisplay = nullptr;
    Window m_nWindow = 0;
};

TEST_F(WindowTest, TheWindowShowsWhatTheHeadlessProgramSnapshots) {
    const std::string sim = "eval 0\nwait 0.1\nsnapshot %s\nquit\n";
    std::vector<uint8_t> pixels[2];
    const char* names[2] = {"headless.png", "window.png"};
    for (int i = 0; i < 2; ++i) {
        char text[512];
        std::snprintf(text, sizeof text, sim.c_str(), (m_dir / names[i]).c_str());
        std::vector<std::string> a = args(text);
        if (i == 1) a.push_back("--window");
        Running program(a, m_kServer.display());
        ASSERT_EQ(program.finish(), 0) << program.output();
        int width = 0, height = 0;
        ASSERT_TRUE(readPng(m_dir / names[i], width, height, pixels[i])) << program.output();
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 200);
    }
    EXPECT_EQ(pixels[0], pixels[1]);
}

TEST_F(WindowTest, TheViewsOverTheGameAreInTheSnapshotAndTheWindowAtTheScreensScale) {
    // The launch screen: a blue view over the game and a line of text on it, on a
    // screen of 160 by 100 points at 2 pixels a point.
    omsa_test::writeFile(m_dir / "bundle/LaunchScreen.json",
                         R"({"background": "#3366CC", "labels": [{"text": "Loading", "frame": [10, 10, 140, 30]}]})");
    omsa_test::writeFile(m_dir / "bundle/scripts/apploader.js",
                         "brenn.setOnDraw(function () {});\n"
                         "var frames = 0;\n"
                         "brenn.setOnFrame(function () { if (++frames === 10) print('ready'); });\n");
    const std::vector<std::string> screen{"--bundle", m_dir / "bundle", "--home", m_dir / "home", "--size", "160x100@2"};
    int width = 0, height = 0;
    std::vector<uint8_t> ref;
    ASSERT_NO_FATAL_FAILURE(headlessSnapshot(screen, width, height, ref));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    // The background covers the screen; the text's ink lies within its label, which is
    // 140 by 30 points at (10, 10): 280 by 60 pixels at (20, 20).
    const auto at = [&ref](int x, int y) { return std::vector<uint8_t>(&ref[(y * 320 + x) * 4], &ref[(y * 320 + x) * 4 + 3]); };
    const std::vector<uint8_t> blue{0x33, 0x66, 0xCC};
    int ink = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (at(x, y) == blue) continue;
            const bool inLabel = x >= 20 && x < 300 && y >= 20 && y < 80;
            ASSERT_TRUE(inLabel) << "a pixel not of the background at " << x << "," << y;
            ++ink;
        }
    }
    EXPECT_GT(ink, 100);

    // The window shows the same pixels.
    std::vector<std::string> a = screen;
    a.push_back("--window");
    Running program(a, m_kServer.display());
    ASSERT_NO_FATAL_FAILURE(findProgramWindow(program));
    std::vector<uint8_t> shown;
    ASSERT_TRUE(windowPixels(m_pDisplay, m_nWindow, 320, 200, shown));
    closeWindow(m_pDisplay, m_nWindow);
    EXPECT_TRUE(shown == ref) << "the window shows other pixels than the snapshot";
    EXPECT_EQ(program.finish(), 0) << program.output();
}

TEST_F(WindowTest, TheMouseIsTouchZeroTheScreenIsOnTheWindowAndClosingItStops) {
    // The reference picture of the same bundle, headless.
    int width = 0, height = 0;
    std::vector<uint8_t> ref;
    ASSERT_NO_FATAL_FAILURE(headlessSnapshot(args(), width, height, ref));

    std::vector<std::string> a = args();
    a.push_back("--window");
    Running program(a, m_kServer.display());
    ASSERT_NO_FATAL_FAILURE(findProgramWindow(program));
    Display* display = m_pDisplay;
    const Window window = m_nWindow;

    // What the window shows, read back from the server.
    std::vector<uint8_t> shown;
    ASSERT_TRUE(windowPixels(display, window, 320, 200, shown));
    for (int y = 0; y < 200; y += 13) {
        for (int x = 0; x < 320; x += 17) {
            const size_t at = (static_cast<size_t>(y) * 320 + x) * 4;
            EXPECT_EQ(std::vector<uint8_t>(&shown[at], &shown[at + 3]), std::vector<uint8_t>(&ref[at], &ref[at + 3]))
                << x << "," << y;
        }
    }

    sendButton(display, window, ButtonPress, 100, 50);
    sendMotion(display, window, 150, 80);
    sendButton(display, window, ButtonRelease, 150, 80);
    XFlush(display);
    ASSERT_TRUE(program.waitFor("touchend")) << program.output();

    closeWindow(display, window);
    EXPECT_EQ(program.finish(), 0) << program.output();
    EXPECT_NE(program.output().find("touch 0 0 touchstart 100,50\n"), std::string::npos) << program.output();
    EXPECT_NE(program.output().find("touch 2 0 touchmove 150,80\n"), std::string::npos) << program.output();
    EXPECT_NE(program.output().find("touch 1 0 touchend 150,80\n"), std::string::npos) << program.output();
}

// Keys typed into the window reach the focused box as typing at the end of its text:
// Shift makes capitals, Backspace deletes, a key with Control types nothing, and Return
// ends the editing of a single-line box. The keyboard comes up (half the 200-point
// screen high) as the box takes the focus and goes away as the editing ends.
TEST_F(WindowTest, KeysTypedReachTheFocusedEditBox) {
    writeBundle(m_dir / "input",
                "var box = new BrennInput();\n"
                "box.setMaxLength(20);\n"
                "var changes = 0;\n"
                "box.addEventListener('input', function () {\n"
                "    print('change ' + (++changes) + ' [' + this.value + ']');\n"
                "});\n"
                "box.focus();\n");
    // A minute bounds the run should a key not arrive.
    std::vector<std::string> a{"--bundle",  m_dir / "input", "--home",   m_dir / "home", "--size", "320x200",
                               "--seconds", "60",            "--events", m_dir / "events.jsonl", "--window"};
    Running program(a, m_kServer.display());
    ASSERT_NO_FATAL_FAILURE(findProgramWindow(program));
    Display* display = m_pDisplay;
    const Window window = m_nWindow;
    // Each key, and the change it makes to the box (none for Control-x: the next change
    // is Backspace's).
    const struct {
        KeySym sym;
        unsigned state;
        const char* change;
    } keys[] = {{XK_h, ShiftMask, "change 1 [H]\n"}, {XK_i, 0, "change 2 [Hi]\n"},        {XK_x, ControlMask, nullptr},
                {XK_BackSpace, 0, "change 3 [H]\n"}, {XK_e, 0, "change 4 [He]\n"},         {XK_y, 0, "change 5 [Hey]\n"}};
    for (const auto& k : keys) {
        sendKey(display, window, k.sym, k.state);
        XFlush(display);
        if (k.change != nullptr) {
            ASSERT_TRUE(program.waitFor(k.change)) << program.output();
        }
    }
    sendKey(display, window, XK_Return, 0);
    closeWindow(display, window);
    ASSERT_EQ(program.finish(), 0) << program.output();
    EXPECT_EQ(program.output().find("change 6"), std::string::npos) << "Return ends the editing\n" << program.output();
    std::vector<nlohmann::json> keyboard;
    const std::string events = omsa_test::readFile(m_dir / "events.jsonl");
    for (size_t at = 0; at < events.size();) {
        const size_t nl = events.find('\n', at);
        nlohmann::json e = nlohmann::json::parse(events.substr(at, nl - at), nullptr, false);
        if (e.value("event", "") == "keyboard") keyboard.push_back({e["state"], e["height"]});
        at = nl == std::string::npos ? events.size() : nl + 1;
    }
    EXPECT_EQ(keyboard, (std::vector<nlohmann::json>{{"shown", 100}, {"hidden", 0}}));
}

// A window on a machine without a sound device (here OpenAL Soft's one back end is its
// wave writer, which has no file to write): a sound effect and then music play to their
// "ended" all the same, silently and in real time, as headless.
TEST_F(WindowTest, SoundsEndWithoutASoundDevice) {
    omsa_test::LoopbackServer server;
    omsa_test::serveSounds(server, 0.2, 0.3);
    ASSERT_TRUE(server.start());
    omsa_test::writeFile(m_dir / "alsoft.conf", "");
    omsa_test::writeFile(m_dir / "sound.sim",
                         "eval playBoth('" + server.url("/beep.wav") + "', '" + server.url("/theme.mp3") + "')\n");
    omsa_test::ChildProcess program(
        TARKOBT_BIN,
        {"--bundle", std::string(OMSA_SOURCE_DIR) + "/tests/bundles/sound", "--home", m_dir / "home", "--size",
         "320x200", "--window", "--sim", m_dir / "sound.sim", "--seconds", "60"},
        {"DISPLAY=" + m_kServer.display(), "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + (m_dir / "alsoft.conf")});
    ASSERT_TRUE(program.waitFor("sound bundle: music ended\n")) << program.output();
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.finish(), 143) << program.output();
    const std::string out = program.output();
    EXPECT_NE(out.find("sound bundle: effect ended\n"), std::string::npos) << out;
    EXPECT_NE(out.find("oskit: no sound device: sounds and music play silently, in real time\n"), std::string::npos)
        << out;
    for (const char* name : {"effect", "music"}) {
        EXPECT_EQ(out.find("sound bundle: " + std::string(name) + " error"), std::string::npos) << out;
    }
}

TEST_F(WindowTest, WithoutAnXDisplayTheProgramSaysSo) {
    std::vector<std::string> a = args();
    a.push_back("--window");
    Running program(a, ":999");
    EXPECT_EQ(program.finish(), 1);
    EXPECT_NE(program.output().find("tarkoBT: cannot make the GL view (OpenGL ES 3 or 2 asked for): cannot open the X "
                                    "display :999\n"),
              std::string::npos)
        << program.output();
}

}  // namespace
