// Hostile bundles: scripts that write garbage into the command stream, ask the bindings
// for more than the engine can give, or never return. Each one is played by tarkoBT
// (under the sanitizers of the test build): the process must end with the status a
// clean run of its kind has, and say what went wrong in one log line, never crash.
//
// Every row's start script begins with the prelude below: a command buffer of 4 MiB,
// rec(dispatcher id, command, argument types, values) appending one record to it, and a
// main canvas S the size of the screen. The records go to the render side at the end of
// each drawn frame, so the prelude sets an empty draw function, which rows may replace.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/GiveUp.h"
#include "support/LoopbackPort.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

const char* const kPrelude =
    "var ab=new ArrayBuffer(1<<22),I=new Int32Array(ab),F=new Float32Array(ab);I[0]=4;brenn.setCmdBuffer(ab);\n"
    "function rec(id,c,t,v){var p=I[0]>>2;I[p++]=id;I[p++]=c;for(var i=0;i<v.length;i++)(t[i]==\"f\"?F:I)[p++]=v[i];"
    "I[0]=p<<2;}\n"
    "var S=new context();S.setSize(getInnerWidth(),getInnerHeight());rec(0,9,\"ii\",[S.brennID,0]);\n"
    "brenn.setOnDraw(function(){});\n";

struct HostileBundle {
    const char* name;
    // The start script after the prelude.
    const char* script;
    // The --sim script; empty for none.
    const char* sim;
    // More options, such as "--frames 5".
    const char* args;
    // When not empty, SIGTERM is sent once this text stands in the output.
    const char* termAfter;
    int status;
    // Stands in the output (standard output and error).
    const char* logLine;
    // config.ini's notification key: whether brennNotify reaches the notification store.
    bool notifications = false;
    // The bytes of a file (sparse: it takes no disk) put into the writable root first.
    uint64_t filled = 0;
};

std::ostream& operator<<(std::ostream& os, const HostileBundle& b) { return os << b.name; }

// The sim script of rows that must simply play on: a few frames, then a line from the
// script thread, then the end.
constexpr const char* kPlayOn = "ticks 3\neval print(\"still playing\")\nquit\n";

// A row's whole output stays below this: a bound that a script passes is said in a line,
// not repeated for every frame or byte.
constexpr size_t kMaxOutputBytes = 1 << 20;

// The rows are laid out by hand.
// clang-format off
const HostileBundle kBundles[] = {
    // A canvas deleted by a node's delete record, then drawn into the screen by id.
    {"CanvasDeletedAsANodeThenDrawn",
     "var A=new context();A.setSize(64,64);rec(0,9,\"ii\",[A.brennID,1]);rec(0,8,\"i\",[A.brennID]);"
     "brenn.setOnDraw(function(){rec(S.brennID,35,\"iff\",[A.brennID,10,10]);});",
     kPlayOn, "", "", 0, "still playing"},
    // The current WebGL context replaced by a node: the next frame sets its viewport.
    {"WebGLContextReplacedByANode", "rec(0,5,\"i\",[900]);rec(0,7,\"i\",[900]);", kPlayOn, "", "", 0,
     "still playing"},
    // A WebGL context in slot 0 would delete the public dispatcher while it runs.
    {"WebGLContextInThePublicSlot", "rec(0,5,\"i\",[0]);rec(0,5,\"i\",[-3]);", kPlayOn, "", "", 0,
     "JCPublicCmdDispath::_rendercmd_createWebGLContext refused the WebGL context id 0"},
    // A path on a render-target canvas whose arc has a NaN centre, filled as the canvas is
    // drawn into the screen: its points must not reach the tessellator.
    {"NaNArcFilled",
     "var A=new context();A.setSize(64,64);rec(0,9,\"ii\",[A.brennID,1]);var a=A.brennID;"
     "rec(a,2,\"\",[]);rec(a,29,\"ff\",[1,1]);rec(a,30,\"ff\",[60,2]);rec(a,30,\"ff\",[30,60]);"
     "rec(a,31,\"fffffi\",[NaN,20,10,0,3,0]);rec(a,25,\"\",[]);"
     "brenn.setOnDraw(function(){rec(S.brennID,35,\"iff\",[a,10,10]);});",
     kPlayOn, "", "", 0, "points that are not finite"},
    // A chain of 100,000 nodes built from the top down under the root: building it must
    // not take time by the square of its depth, nor drawing it the whole stack.
    {"NodeChainDeeperThanTheStack",
     "var N=100000;for(var i=1;i<=N;i++)rec(0,7,\"i\",[1000+i]);rec(0,15,\"i\",[1001]);"
     "for(var i=1;i<N;i++)rec(1000+i,0,\"ii\",[1001+i,-1]);",
     kPlayOn, "", "", 0, "lies more than 1000 nodes deep and is not drawn"},
    // Areas the engine keeps, named with buffers that are then shrunk: the next frame
    // would read the command area through the pointer taken, and a motion reading would
    // write 40 bytes into the data area. Both are refused and the prelude's area stays.
    {"ResizableCommandAreaShrunk",
     "var rb=new ArrayBuffer(1<<16,{maxByteLength:1<<20});brenn.setCmdBuffer(rb);rb.resize(0);",
     kPlayOn, "", "", 0, "JCScriptRuntime::setCmdBuffer refused a buffer that is resizable"},
    {"ResizableDataAreaShrunk",
     "var rd=new ArrayBuffer(64,{maxByteLength:128});brenn.setBuffer(new Float32Array(rd));rd.resize(0);"
     "brenn.setDeviceMotionEvtFunction(function(){});",
     "motion flat\nticks 3\neval print(\"still playing\")\nquit\n", "", "", 0,
     "JCScriptRuntime::setBuffer refused a buffer that is resizable"},
    // Lines of 16 MiB: each one written is cut to its bound, and so is the alert's text.
    {"HugeLogLines",
     "var t=\"x\".repeat(1<<24);print(t);_console.log(3,t);alert(t);",
     kPlayOn, "", "", 0, " more bytes not logged)"},
    {"HugeAlert", "alert(\"x\".repeat(1<<24));", kPlayOn, "", "", 0,
     "OmsaAlert: a text of 16777216 bytes is cut to its first 4096"},
    // An 8 MiB toast: the main thread would lay out every character.
    {"HugeToast",
     "brenn.callMethod(-1,false,\"OmsaToast\",\"showWithText:\",JSON.stringify([\"w\".repeat(8<<20)]));",
     kPlayOn, "", "", 0, "OmsaToast: a text of 8388608 bytes is cut to its first 1024"},
    // Off-screen canvases of 512 x 512 until the bound: the rest are refused.
    {"ManyOffscreenCanvases",
     "var C=[];for(var i=0;i<300;i++){var c=new context();c.setSize(512,512);C.push(c);}",
     kPlayOn, "", "", 0, "the off-screen canvases would hold 67371008 pixels, past their 67108864"},
    // Saves in a loop into a writable root that is nearly full.
    {"StorageQuota",
     "var p=brenn.getCachePath();fs_mkdir(p);var b=new ArrayBuffer(1<<20);"
     "for(var i=0;i<8;i++)fs_writeFileSync(p+\"/s\"+i,b);writeStrFileSync(p+\"/t\",\"x\".repeat(1<<20));",
     kPlayOn, "", "", 0, "the files in the writable root would hold", false, (uint64_t{1} << 30) - (4 << 20)},
    // 2,000 notifications from one frame: the run plays on (the store batches its writes).
    {"ManyNotifications",
     "for(var i=0;i<2000;i++)brennNotify.setOnceNotify(i,60000,\"t\",\"h\",\"d\"+i);",
     kPlayOn, "", "", 0, "still playing", true},
    // A wss:// peer that takes the connection and never answers: the handshake times out
    // with an error, and SIGTERM then ends the program the clean way.
    {"SilentWebSocketPeer",
     "var ws=new BrennWebSocket(\"wss://127.0.0.1:@PORT@/\");ws.onerror=function(){print(\"ws error\");};",
     "", "", "ws error", 143, "ws error"},
    // The same peer at the program's stop, which comes straight after the start scripts
    // (long before the handshake would time out, however loaded the machine): the stop
    // closes the connection still being made and the program ends with it.
    {"SilentWebSocketPeerAtTheStop", "var ws=new BrennWebSocket(\"wss://127.0.0.1:@PORT@/\");", "quit\n",
     "", "", 0, "websocket connection closed by client"},
    // Scripts that never return: the time limit and the first SIGTERM still end the
    // program, naming where the script was; a run whose script had to be ended is no
    // clean one (status 4, a signal's own status after a signal).
    {"StartScriptNeverReturns", "for(;;){}", "", "--seconds 1", "", 4,
     "JSThread: a script did not return at the stop and was ended: "},
    {"FrameNeverReturnsAtTheTimeLimit", "brenn.setOnFrame(function(){for(;;){}});", "", "--seconds 1", "", 4,
     "JSThread: a script did not return at the stop and was ended: "},
    {"FrameNeverReturnsAtSIGTERM", "brenn.setOnFrame(function(){print(\"looping\");for(;;){}});", "", "",
     "looping", 143, "JSThread: a script did not return at the stop and was ended: "},
};
// clang-format on

// The program timeout started: its only child. The stop signal goes to it and not to
// timeout, which would also arm its own SIGKILL five seconds later and so make the row
// depend on how fast a loaded machine ends the program.
pid_t childOf(pid_t parent) {
    const std::string tid = std::to_string(parent);
    std::ifstream children("/proc/" + tid + "/task/" + tid + "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

class HostileBundles : public ::testing::TestWithParam<HostileBundle> {};

TEST_P(HostileBundles, EndWithTheirStatusAndLogLine) {
    const HostileBundle& b = GetParam();
    omsa_test::TempDir dir;
    const std::string bundle = dir / "bundle";
    omsa_test::writeFile(bundle + "/config.ini",
                         "gameID=hostile\nplatformClassName=MarketAppStore\nbackgroundColor=#000000\ncheckNetwork=1\n"
                         "orientation=24\nloginType=0\nenterPlatformType=0\nOmsa8Url=http://127.0.0.1:1/\n"
                         "notification=" + std::string(b.notifications ? "1" : "0") + "\nassistantTouch=0\n");
    omsa_test::writeFile(bundle + "/scripts/runtimeInit.js", "var window = this;\n");
    // A peer that takes connections (the kernel completes them) and never reads or
    // answers; its port stands for @PORT@ in the script.
    omsa_test::LoopbackPort peer(true);
    std::string script = b.script;
    for (size_t at = script.find("@PORT@"); at != std::string::npos; at = script.find("@PORT@")) {
        script.replace(at, 6, std::to_string(peer.port()));
    }
    omsa_test::writeFile(bundle + "/scripts/apploader.js", std::string(kPrelude) + script + "\n");
    if (b.filled > 0) {
        const std::string filled = dir / "home/Library/Caches/filled";
        omsa_test::writeFile(filled, "");
        std::filesystem::resize_file(filled, b.filled);
    }
    std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/examples/hello/shaders", bundle + "/shaders",
                          std::filesystem::copy_options::recursive);

    // A run that has not ended by the give-up time is killed (and the row fails).
    const std::string giveUp = std::to_string(omsa_test::kGiveUp.count());
    std::vector<std::string> args = {"-k",   "5",      giveUp,       TARKOBT_BIN, "--bundle",
                                     bundle, "--home", dir / "home", "--size",    "256x256"};
    if (*b.sim != '\0') {
        omsa_test::writeFile(dir / "play.sim", b.sim);
        args.insert(args.end(), {"--sim", dir / "play.sim"});
    }
    for (size_t at = 0; b.args[at] != '\0';) {
        const std::string rest(b.args + at);
        const size_t space = rest.find(' ');
        args.push_back(rest.substr(0, space));
        at += space == std::string::npos ? rest.size() : space + 1;
    }
    // timeout ends with the program's status.
    omsa_test::ChildProcess run("/usr/bin/timeout", args);
    if (*b.termAfter != '\0') {
        ASSERT_TRUE(run.waitFor(b.termAfter)) << run.output();
        const pid_t program = childOf(run.pid());
        ASSERT_GT(program, 0) << run.output();
        kill(program, SIGTERM);
    }
    const int status = run.finish();
    EXPECT_EQ(status, b.status) << run.output().substr(0, 4096);
    EXPECT_NE(run.output().find(b.logLine), std::string::npos)
        << "missing: " << b.logLine << "\n" << run.output().substr(0, 4096);
    EXPECT_LT(run.output().size(), kMaxOutputBytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileBundles, ::testing::ValuesIn(kBundles),
                         [](const ::testing::TestParamInfo<HostileBundle>& info) { return info.param.name; });

}  // namespace OMSA_UNITY_ID
