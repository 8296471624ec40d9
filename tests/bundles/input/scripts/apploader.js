// The start script of the input bundle: every handler of the engine's channel records
// what it is called with in window.got, in order; report(path) writes the record as JSON
// for the programs that drive the bundle.
window.got = [];
window.note = function (entry) {
    window.got.push(entry);
};

// Frames are handed over, and drawn, every tick.
brenn.setOnDraw(function () {});

brenn.setTouchEvtFunction(function (code, id, name, x, y) {
    note(["touch", code, id, name, x, y, this === brenn]);
});
brenn.setMouseEvtFunction(function (code, name, x, y, word) {
    note(["mouse", code, name, x, y, word]);
});
brenn.setKeyEvtFunction(function (name, second, first, zero) {
    note(["key", name, second, first, zero]);
});
brenn.setDeviceMotionEvtFunction(function () {
    note(["motion"].concat(Array.prototype.slice.call(arguments)));
});
brenn.setNetworkEvtFunction(function (state) {
    note(["net", state, this === brenn]);
});
brenn.setOnInvalidGLRes(function () {
    note(["invalidGLRes", arguments.length, this === brenn]);
});
// Asking for a capture also stores its handler; the tests ask when they need it.
window.onCapture = function (buffer, width, height) {
    note(["capture", Array.prototype.slice.call(new Uint8Array(buffer)), width, height]);
};

// The shared data buffer that device-motion values are written into.
window.motionValues = new Float32Array(10);
brenn.setBuffer(window.motionValues.buffer);

// "gc()" still collects, and is counted.
window.gcCount = 0;
var collect = gc;
window.gc = function () {
    window.gcCount++;
    collect();
};

// The target of the platform's calls with two texts.
window.called = function (first, second) {
    note(["called", first, second]);
};

window.report = function (path) {
    writeStrFileSync(path, JSON.stringify({ got: window.got, gcCount: window.gcCount }));
};
