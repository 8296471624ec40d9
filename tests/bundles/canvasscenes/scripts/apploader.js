// Plays the canvas scenes of scenes.json on the screen canvas, one at a time:
// showScene(NAME) picks the scene every frame draws from then on. The scene's records
// are written by this script's own encoder into its shared command area; each frame
// draws the scene between a save and a restore, so every frame starts from the default
// state, as a new canvas would.
(0, eval)(readTextAsset("scripts/pixels.js"));
// Texts are drawn in the system's default font, the one Chromium is given for them.
brenn.initFreeTypeDefaultFontFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
var scenes = JSON.parse(readTextAsset("scenes.json"));
var W = scenes.size[0], H = scenes.size[1];
var PATTERNS = { "repeat": 0, "repeat-x": 1, "repeat-y": 2, "no-repeat": 3 };

// Word 0 of the area is its fill position in bytes; records follow.
function CanvasEncoder(bytes) {
    this.buffer = new ArrayBuffer(bytes);
    this.i32 = new Int32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.i32[0] = 4;
}
// A record of the dispatcher id, the command and its arguments: integers in ints,
// the rest in floats.
CanvasEncoder.prototype.put = function (id, cmd, ints, floats) {
    var p = this.i32[0] >> 2, n = 2 + ints.length + floats.length;
    if (p + n > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < ints.length; i++) this.i32[p++] = ints[i];
    for (var j = 0; j < floats.length; j++) this.f32[p++] = floats[j];
    this.i32[0] = p << 2;
};

// A record whose words are typed one by one: "f" a float, "i" an integer.
CanvasEncoder.prototype.putTyped = function (id, cmd, types, values) {
    var p = this.i32[0] >> 2;
    if (p + 2 + values.length > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < values.length; i++) {
        if (types[i] === "i") this.i32[p++] = values[i] | 0;
        else this.f32[p++] = values[i];
    }
    this.i32[0] = p << 2;
};

// A record of floats, then a text: its byte count (the terminating zero counted) and its
// UTF-8 bytes, padded to 4.
CanvasEncoder.prototype.putText = function (id, cmd, floats, text) {
    var bytes = unescape(encodeURIComponent(text)), n = bytes.length + 1;
    var p = this.i32[0] >> 2;
    if (p + 3 + floats.length + ((n + 3) >> 2) > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < floats.length; i++) this.f32[p++] = floats[i];
    this.i32[p++] = n;
    var u8 = new Uint8Array(this.buffer, p << 2, (n + 3) & ~3);
    for (var j = 0; j < u8.length; j++) u8[j] = j < bytes.length ? bytes.charCodeAt(j) : 0;
    this.i32[0] = (p << 2) + u8.length;
};

var enc = new CanvasEncoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.put(0, 9, [ctx.brennID, 0], []);  // the screen canvas
var id = ctx.brennID;
// The canvas the ops write to: the screen, or an off-screen canvas while its ops run.
var cur = id;
var CANVAS_TYPES = { "target": 1, "memory": 2, "memory-clip": 2 };
// The scenes' off-screen canvases, made when a scene first uses them.
var canvases = {};
function useCanvas(op) {
    var name = op[1];
    if (!canvases[name]) {
        var c = new context();
        c.setSize(op[3], op[4]);
        enc.put(0, 9, [c.brennID, CANVAS_TYPES[op[2]]], []);
        if (op[2] === "memory-clip") enc.put(0, 17, [c.brennID, 1], []);
        canvases[name] = c;
    }
    return canvases[name];
}

// The scenes' images, made when a scene first uses them.
var images = {};
function useImage(name) {
    if (!images[name]) {
        var d = scenes.images[name], img = new image();
        img.putBitmapData(makePixels(d), d.width, d.height);
        images[name] = { id: img.brennImgId, width: d.width, height: d.height, img: img };
    }
    return images[name];
}

function colour(c) { return ((c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2]) | 0; }

var ops = {
    save: function () { enc.put(cur, 0, [], []); },
    restore: function () { enc.put(cur, 1, [], []); },
    fillStyle: function (c) { enc.put(cur, 16, [colour(c)], []); },
    fillRect: function (x, y, w, h) { enc.put(cur, 17, [], [x, y, w, h]); },
    globalAlpha: function (a) { enc.put(cur, 13, [], [a]); },
    translate: function (x, y) { enc.put(cur, 10, [], [x, y]); },
    scale: function (x, y) { enc.put(cur, 8, [], [x, y]); },
    rotate: function (a) { enc.put(cur, 9, [], [a]); },
    transform: function (a, b, c, d, e, f) { enc.put(cur, 11, [], [a, b, c, d, e, f]); },
    setTransform: function (a, b, c, d, e, f) { enc.put(cur, 12, [], [a, b, c, d, e, f]); },
    drawImage: function (name) {
        var args = Array.prototype.slice.call(arguments, 1), cmd = { 2: 3, 4: 4, 8: 5 }[args.length];
        enc.put(cur, cmd, [useImage(name).id], args);
    },
    beginPath: function () { enc.put(cur, 2, [], []); },
    moveTo: function (x, y) { enc.put(cur, 29, [], [x, y]); },
    lineTo: function (x, y) { enc.put(cur, 30, [], [x, y]); },
    arc: function (x, y, r, s, e, ccw) { enc.putTyped(cur, 31, "fffffi", [x, y, r, s, e, ccw ? 1 : 0]); },
    rect: function (x, y, w, h) { enc.put(cur, 6, [], [x, y, w, h]); },
    closePath: function () { enc.put(cur, 15, [], []); },
    fill: function () { enc.put(cur, 25, [], []); },
    stroke: function () { enc.put(cur, 19, [], []); },
    clip: function () { enc.put(cur, 7, [], []); },
    strokeRect: function (x, y, w, h) { enc.put(cur, 20, [], [x, y, w, h]); },
    strokeStyle: function (c) { enc.put(cur, 18, [colour(c)], []); },
    lineWidth: function (w) { enc.put(cur, 27, [], [w]); },
    font: function (f) { enc.putText(id, 38, [], f); },
    fillText: function (t, x, y) { enc.putText(id, 23, [x, y], t); },
    strokeText: function (t, x, y) { enc.putText(id, 21, [x, y], t); },
    textAlign: function (a) { enc.put(id, 41, [{ left: 0, start: 0, center: 2, end: 3, right: 4 }[a]], []); },
    textBaseline: function (b) { enc.put(id, 40, [{ alphabetic: 0, top: 1, middle: 3, bottom: 5 }[b]], []); },
    pattern: function (name, repeat) {
        var im = useImage(name);
        enc.put(cur, 47, [im.id, PATTERNS[repeat]], [0, 0, im.width, im.height]);
    },
    // An off-screen canvas and the ops that draw it, each frame.
    canvas: function (name, type, w, h, list) {
        var c = canvases[name], saved = cur;
        cur = c.brennID;
        ops.save();
        list.forEach(function (op) { ops[op[0]].apply(null, op.slice(1)); });
        ops.restore();
        cur = saved;
    },
    drawCanvas: function (name) {
        var args = Array.prototype.slice.call(arguments, 1), cmd = { 2: 35, 4: 36, 8: 37 }[args.length];
        enc.put(cur, cmd, [canvases[name].brennID], args);
    },
};

// Asks for the screen's pixels at (x, y, w, h) (y counts from the bottom) and for the
// screen as a data URL of type; the callbacks print what arrives.
window.readBack = function (x, y, w, h, type) {
    ctx.setGetPixelsCallback(function (ab, pw, ph) {
        var u = new Uint8Array(ab);
        print("pixels " + ab.byteLength + " " + pw + "x" + ph + " " + Array.prototype.slice.call(u, 0, 5).join());
    });
    ctx.setToBase64Callback(function (t) { print("base64 " + t.slice(0, 22) + " " + (t.length > 100)); });
    enc.put(id, 55, [], [x, y, w, h]);
    // toBase64: the quality, then the type as a counted text with its zero byte.
    var n = type.length + 1, p = enc.i32[0] >> 2, bytes = new Uint8Array(enc.buffer);
    enc.i32[p++] = id;
    enc.i32[p++] = 56;
    enc.f32[p++] = 1;
    enc.i32[p++] = n;
    for (var i = 0; i < n; i++) bytes[p * 4 + i] = i < type.length ? type.charCodeAt(i) : 0;
    enc.i32[0] = (p + ((n + 3) >> 2)) << 2;
};

var current = null;
window.showScene = function (name) {
    if (!scenes.scenes[name]) throw new Error("no scene " + name);
    scenes.scenes[name].forEach(function (op) {
        if (op[0] === "drawImage" || op[0] === "pattern") useImage(op[1]);
        if (op[0] === "canvas") useCanvas(op);
    });
    current = scenes.scenes[name];
};

brenn.setOnDraw(function () {
    if (!current) return;
    ops.save();
    current.forEach(function (op) { ops[op[0]].apply(null, op.slice(1)); });
    ops.restore();
});
