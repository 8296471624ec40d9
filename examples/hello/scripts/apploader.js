// The sample game's start script. It runs in strict mode as the body of a function
// whose parameter is the global window.
//
// It draws on the screen canvas: a few filled rectangles and sprites move under the
// frame callback. The canvas's records are written by this script's own small encoder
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
CanvasEncoder.prototype.drawImage = function (id, img, x, y) { this.put(id, 3, [img], [x, y]); };

var enc = new CanvasEncoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.put(0, 9, [ctx.brennID, 0], []);  // the screen canvas

// A 32 x 32 sprite: a disc shading from yellow to red, transparent around it.
function spritePixels() {
    var bytes = new Uint8Array(32 * 32 * 4);
    for (var y = 0; y < 32; y++)
        for (var x = 0; x < 32; x++) {
            var d = Math.sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5)), i = (y * 32 + x) * 4;
            bytes[i] = 255;
            bytes[i + 1] = Math.round(255 * (1 - y / 31));
            bytes[i + 2] = 40;
            bytes[i + 3] = d < 15 ? 255 : d < 16 ? Math.round(255 * (16 - d)) : 0;
        }
    return bytes.buffer;
}
var sprite = new image();
sprite.putBitmapData(spritePixels(), 32, 32);

var rects = [
    { x: 40, y: 60, w: 160, h: 90, vx: 2, vy: 1, colour: 0xFF3070E0 },
    { x: 300, y: 200, w: 120, h: 120, vx: -3, vy: 2, colour: 0xC040D060 },
    { x: 600, y: 400, w: 200, h: 60, vx: 1, vy: -2, colour: 0x80E0E0E0 },
];
var sprites = [];
for (var k = 0; k < 8; k++) sprites.push({ x: 50 + 110 * k, y: 30 + 70 * k, vx: 3 - k % 4, vy: 2 + k % 3 });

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
    sprites.forEach(function (s) { enc.drawImage(id, sprite.brennImgId, s.x, s.y); });
});
brenn.setOnFrame(function () {
    frames += 1;
    rects.forEach(function (r) { move(r, r.w, r.h); });
    sprites.forEach(function (s) { move(s, 32, 32); });
    if (frames % 60 === 0) console.log("hello: " + frames + " frames, " + draws + " drawn");
});
