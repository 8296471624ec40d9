// The start script of the global-functions bundle: it calls the global functions the way
// a game does and writes what it saw, one entry a check, into "globals-report.json" in
// the current directory. The test compares every entry with what it expects; a check
// that throws reports the exception text.
var report = {};
function check(name, fn) {
    try {
        report[name] = String(fn());
    } catch (e) {
        report[name] = "threw " + String(e);
    }
}
function bytes(list) { return new Uint8Array(list); }

var exported = ["brenn", "setTouchEvtFunction", "setKeyEvtFunction", "setJoystickEvtFunction", "tmGetCurms",
    "reloadJS", "simAndroidDeviceLosted", "getExePath", "getInnerHeight", "getInnerWidth", "enableTouch", "alert",
    "print", "evalJS", "PerfShow", "PerfAddData", "PerfUpdateDt", "readFileSync", "writeStrFileSync",
    "readTextAsset", "fs_exists", "fs_mkdir", "fs_rm", "fs_rmDir", "fs_rmDirSync", "fs_readdirSync",
    "fs_lstatSync", "fs_writeFileSync", "decodeTemp", "showAlertOnJsException", "fs_readFileSync",
    "downloadBigFile", "downloadGetHeader", "calcmd5"];

var globalsOnly = exported.slice(1);

// What was exported, in its order, before the first script line.
check("export order", function () {
    return window.namesAtStart.filter(function (n) { return exported.indexOf(n) >= 0; }).join();
});
check("kinds", function () {
    return globalsOnly.map(function (n) { return n + ":" + typeof window[n]; })
        .filter(function (k) { return !/:function$/.test(k); }).join();
});
// The functions and the constant cannot be replaced or deleted.
check("read-only", function () {
    var kept = [];
    globalsOnly.forEach(function (n) {
        var before = window[n];
        try { window[n] = null; } catch (e) { /* strict code gets a TypeError */ }
        var deleted = false;
        try { deleted = delete window[n]; } catch (e) { }
        if (window[n] === before && !deleted) kept.push(n);
    });
    return kept.length === globalsOnly.length ? "all kept" : "changed: " + globalsOnly.filter(function (n) {
        return kept.indexOf(n) < 0;
    }).join();
});
check("enableTouch", function () { return enableTouch; });

check("getExePath", function () { return getExePath() === null; });
check("inner size", function () { return getInnerWidth() + "x" + getInnerHeight(); });
check("clock", function () {
    var a = tmGetCurms(), b = tmGetCurms();
    return typeof a + "," + (b >= a) + "," + (a > 0);
});
window.eventHookCalled = false;
check("event hooks", function () {
    var hook = function () { window.eventHookCalled = true; };
    setTouchEvtFunction(hook);
    setKeyEvtFunction(hook);
    setJoystickEvtFunction(hook);
    return window.eventHookCalled;
});
check("decodeTemp", function () { return decodeTemp("a%20b+c%e4%b8%ad"); });

check("evalJS", function () {
    var result = evalJS("var evaluatedHere = 6 * 7; evaluatedHere;");
    return (result === undefined) + "," + window.evaluatedHere;
});
check("evalJS exception", function () {
    var result = evalJS("throw 'thrown inside evalJS';");
    return result === undefined;
});

check("readFileSync missing", function () { return JSON.stringify(readFileSync("missing-file.txt", "utf8")); });
check("readFileSync reads past a zero byte", function () {
    fs_writeFileSync("zero.bin", bytes([97, 98, 99, 0, 100, 101]));
    return JSON.stringify(readFileSync("zero.bin", "utf8"));
});
check("writeStrFileSync", function () {
    writeStrFileSync("text.txt", "h\u00e9llo \u4e2d");
    var back = readFileSync("text.txt", "utf8");
    var size = fs_lstatSync("text.txt").size;
    return back + "," + size;
});
check("writeStrFileSync short path", function () {
    writeStrFileSync("t", "x");
    return fs_exists("t");
});
check("readTextAsset", function () { return JSON.stringify(readTextAsset("scripts/asset.txt")); });
check("readTextAsset missing", function () { return JSON.stringify(readTextAsset("scripts/none.txt")); });

check("calcmd5", function () {
    return [calcmd5(new ArrayBuffer(0)), calcmd5(bytes([97, 98, 99]).buffer),
        calcmd5(bytes([0, 97, 98, 99, 0]).subarray(1, 4)), JSON.stringify(calcmd5("abc")),
        JSON.stringify(calcmd5(null))].join();
});

check("fs round trip", function () {
    var steps = [fs_mkdir("tree/a/b"), fs_writeFileSync("tree/a/b/f", "data"), fs_readdirSync("tree/a").join(),
        new Uint8Array(fs_readFileSync("tree/a/b/f")).length, fs_rm("tree/a"), fs_rmDirSync("tree"),
        fs_exists("tree"), fs_rmDir("tree", null, null, null)];
    return steps.join();
});

fs_writeFileSync("globals-report.json", JSON.stringify(report));
window.reportWritten = true;
