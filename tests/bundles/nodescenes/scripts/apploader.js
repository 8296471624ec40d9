// Plays the node scenes of scenes.json: showScene(NAME) builds the scene's node tree
// under the root node, in place of the scene shown before. The tree is retained on the
// render side: its records are written once, when the scene is built, by this script's
// own encoder into its shared command area, addressed to each node's brennID. A node
// may show a retained graphics list ("graphics": drawing operations), written once to
// the list's brennID.
(0, eval)(readTextAsset("scripts/pixels.js"));
var scenes = JSON.parse(readTextAsset("scenes.json"));
var W = scenes.size[0], H = scenes.size[1];

// Word 0 of the area is its fill position in bytes; records follow.
function Encoder(bytes) {
    this.buffer = new ArrayBuffer(bytes);
    this.i32 = new Int32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.i32[0] = 4;
}
// A record of the dispatcher id, the command and its arguments: integers in ints, the
// rest in floats.
Encoder.prototype.put = function (id, cmd, ints, floats) {
    var p = this.i32[0] >> 2, n = 2 + ints.length + floats.length;
    if (p + n > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < ints.length; i++) this.i32[p++] = ints[i];
    for (var j = 0; j < floats.length; j++) this.f32[p++] = floats[j];
    this.i32[0] = p << 2;
};

var enc = new Encoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var screen = new context();
screen.setSize(W, H);
enc.put(0, 9, [screen.brennID, 0], []);  // the screen canvas

var N = { addChildAt: 0, removeChild: 1, size: 2, pos: 3, pivot: 4, scale: 5, rotate: 7, bgColor: 8,
          alpha: 13, visible: 15, scrollRect: 17, graphics: 19, cacheAs: 22, setZOrder: 29, updateZOrder: 30 };

// A record whose words are typed by a letter string: "i" an integer, "f" a float, one letter per
// value.
Encoder.prototype.words = function (id, cmd, types, values) {
    var p = this.i32[0] >> 2;
    if (p + 2 + values.length > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < values.length; i++) {
        if (types.charAt(i) === "i") this.i32[p++] = values[i]; else this.f32[p++] = values[i];
    }
    this.i32[0] = p << 2;
};

function colour(c) { return ((c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2]) | 0; }

// The scenes' images, made when a graphics list first uses them.
var images = {};
function imageId(name) {
    if (!images[name]) {
        var d = scenes.images[name], img = new image();
        img.putBitmapData(makePixels(d), d.width, d.height);
        images[name] = img;
    }
    return images[name].brennImgId;
}

// Graphics records: the command and its words, colours as [r, g, b, a].
function c0(c) { return c ? colour(c) : 0; }
var G = {
    drawRect: function (g, a) { enc.words(g, 13, "fffffiii", [a[0], a[1], a[2], a[3], a[6], c0(a[4]), c0(a[5]), a[7]]); },
    drawCircle: function (g, a) { enc.words(g, 14, "ffffiii", [a[0], a[1], a[2], a[5], c0(a[3]), c0(a[4]), a[6]]); },
    drawPoly: function (g, a) {
        var pts = a[2];
        enc.words(g, 18, "ifffiii" + new Array(pts.length + 1).join("f"),
                  [pts.length, a[0], a[1], a[5], c0(a[3]), c0(a[4]), a[6]].concat(pts));
    },
    drawLine: function (g, a) { enc.words(g, 20, "fffffi", [a[0], a[1], a[2], a[3], a[5], c0(a[4])]); },
    save: function (g) { enc.words(g, 7, "", []); },
    restore: function (g) { enc.words(g, 8, "", []); },
    scale: function (g, a) { enc.words(g, 5, "ffff", a); },
    drawImage: function (g, a) {
        enc.words(g, 16, "iffffffffif", [imageId(a[0])].concat(a.slice(1, 9), [0, a[9]]));
    },
    drawImageM: function (g, a) {
        enc.words(g, 17, "iffffffffifffffff", [imageId(a[0])].concat(a.slice(1, 9), [0, a[15]], a.slice(9, 15)));
    }
};
// The graphics lists of the scene shown, kept alive while it is; a list named by
// "graphicsName" is shared by every node that names it.
var lists = {};
function graphicsOf(d) {
    if (d.graphicsName && lists[d.graphicsName]) return lists[d.graphicsName];
    var g = new _brennGraphics();
    d.graphics.forEach(function (op) { G[op[0]](g.brennID, op.slice(1)); });
    if (d.graphicsName) lists[d.graphicsName] = g;
    live.push(g);
    return g;
}

var root = new brennNode2D();
root.setRootNode();
// The nodes of the scene shown, kept alive while it is.
var live = [];
var shown = null;

function build(d) {
    var n = new brennNode2D(), id = n.brennID;
    live.push(n);
    enc.put(id, N.pos, [], [d.x, d.y]);
    enc.put(id, N.size, [], [d.w, d.h]);
    if (d.pivot) enc.put(id, N.pivot, [], d.pivot);
    if (d.scale) enc.put(id, N.scale, [], d.scale);
    if (d.rotate) enc.put(id, N.rotate, [], [d.rotate]);
    if (d.bg) enc.put(id, N.bgColor, [colour(d.bg)], []);
    if (d.graphics || d.graphicsName) enc.put(id, N.graphics, [graphicsOf(d).brennID], []);
    if (d.alpha !== undefined) enc.put(id, N.alpha, [], [d.alpha]);
    if (d.visible === false) enc.put(id, N.visible, [0], []);
    if (d.scroll) enc.put(id, N.scrollRect, [], d.scroll);
    if (d.z !== undefined) enc.put(id, N.setZOrder, [], [d.z]);
    (d.children || []).forEach(function (c) { enc.put(id, N.addChildAt, [build(c).brennID, -1], []); });
    if (d.updateOrder) enc.put(id, N.updateZOrder, [], []);
    if (d.cache) enc.put(id, N.cacheAs, [d.cache], []);
    return n;
}

window.showScene = function (name) {
    if (!scenes.scenes[name]) throw new Error("no scene " + name);
    if (shown) enc.put(root.brennID, N.removeChild, [shown.brennID], []);
    live = [];
    lists = {};
    shown = build(scenes.scenes[name]);
    enc.put(root.brennID, N.addChildAt, [shown.brennID, -1], []);
};

brenn.setOnDraw(function () {});
