// The sample game's start script. It runs in strict mode as the body of a function
// whose parameter is the global window.
//
// It draws on the screen canvas: a few filled rectangles move under the frame
// callback. The canvas's records are written by this script's own small encoder
// into its shared command area; the engine takes them with each frame.
console.log("hello: the sample bundle has started");
var W = getInnerWidth(), H = getInnerHeight();

// Word 0 of the area is its fill position in bytes; records follow, each the canvas id,
// a command number and the command's arguments.
function CanvasEncoder(bytes) {
    this.buffer = new ArrayBuffer(bytes);
    this.i32 = new Int32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.i32[0] = 4;
}
CanvasEncoder.prototype.put = function (id, cmd, ints, floats) {
    var p = this.i32[0] >> 2, n = 2 + ints.length + floats.length;
    if (p + n > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < ints.length; i++) this.i32[p++] = ints[i];
    for (var j = 0; j < floats.length; j++) this.f32[p++] = floats[j];
    this.i32[0] = p << 2;
};
CanvasEncoder.prototype.fillStyle = function (id, argb) { this.put(id, 16, [argb | 0], []); };
CanvasEncoder.prototype.fillRect = function (id, x, y, w, h) { this.put(id, 17, [], [x, y, w, h]); };
CanvasEncoder.prototype.globalAlpha = function (id, a) { this.put(id, 13, [], [a]); };

var enc = new CanvasEncoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.put(0, 9, [ctx.brennID, 0], []);  // the screen canvas

var rects = [
    { x: 40, y: 60, w: 160, h: 90, vx: 2, vy: 1, colour: 0xFF3070E0 },
    { x: 300, y: 200, w: 120, h: 120, vx: -3, vy: 2, colour: 0xC040D060 },
    { x: 600, y: 400, w: 200, h: 60, vx: 1, vy: -2, colour: 0x80E0E0E0 },
];

function move(o, w, h) {
    o.x += o.vx;
    o.y += o.vy;
    if (o.x < 0 || o.x + w > W) o.vx = -o.vx;
    if (o.y < 0 || o.y + h > H) o.vy = -o.vy;
}

var frames = 0;
var draws = 0;
brenn.setOnDraw(function () {
    draws += 1;
    var id = ctx.brennID;
    rects.forEach(function (r) {
        enc.fillStyle(id, r.colour);
        enc.fillRect(id, r.x, r.y, r.w, r.h);
    });
});
brenn.setOnFrame(function () {
    frames += 1;
    rects.forEach(function (r) { move(r, r.w, r.h); });
    if (frames % 60 === 0) console.log("hello: " + frames + " frames, " + draws + " drawn");
});
