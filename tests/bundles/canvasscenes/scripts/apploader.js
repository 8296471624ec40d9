// Plays the canvas scenes of scenes.json on the screen canvas, one at a time:
// showScene(NAME) picks the scene every frame draws from then on. The scene's records
// are written by this script's own encoder into its shared command area; each frame
// draws the scene between a save and a restore, so every frame starts from the default
// state, as a new canvas would.
(0, eval)(readTextAsset("scripts/pixels.js"));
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

var enc = new CanvasEncoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.put(0, 9, [ctx.brennID, 0], []);  // the screen canvas
var id = ctx.brennID;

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
    save: function () { enc.put(id, 0, [], []); },
    restore: function () { enc.put(id, 1, [], []); },
    fillStyle: function (c) { enc.put(id, 16, [colour(c)], []); },
    fillRect: function (x, y, w, h) { enc.put(id, 17, [], [x, y, w, h]); },
    globalAlpha: function (a) { enc.put(id, 13, [], [a]); },
    translate: function (x, y) { enc.put(id, 10, [], [x, y]); },
    scale: function (x, y) { enc.put(id, 8, [], [x, y]); },
    rotate: function (a) { enc.put(id, 9, [], [a]); },
    transform: function (a, b, c, d, e, f) { enc.put(id, 11, [], [a, b, c, d, e, f]); },
    setTransform: function (a, b, c, d, e, f) { enc.put(id, 12, [], [a, b, c, d, e, f]); },
    drawImage: function (name) {
        var args = Array.prototype.slice.call(arguments, 1), cmd = { 2: 3, 4: 4, 8: 5 }[args.length];
        enc.put(id, cmd, [useImage(name).id], args);
    },
    pattern: function (name, repeat) {
        var im = useImage(name);
        enc.put(id, 47, [im.id, PATTERNS[repeat]], [0, 0, im.width, im.height]);
    },
};

var current = null;
window.showScene = function (name) {
    if (!scenes.scenes[name]) throw new Error("no scene " + name);
    scenes.scenes[name].forEach(function (op) {
        if (op[0] === "drawImage" || op[0] === "pattern") useImage(op[1]);
    });
    current = scenes.scenes[name];
};

brenn.setOnDraw(function () {
    if (!current) return;
    ops.save();
    current.forEach(function (op) { ops[op[0]].apply(null, op.slice(1)); });
    ops.restore();
});
