// The sprite benchmark: window.spriteCount 32 x 32 sprites (10000 unless set) cut from one
// 256 x 256 texture of 64 soft discs, moving as bouncing balls, drawn every frame with
// drawImage into a 1024 x 768 canvas. The positions come from a fixed pseudo-random
// sequence, so every run draws the same frames.
//
// The script writes its drawing records itself into its shared command area: nothing is
// called in native code per sprite.
var W = 1024, H = 768, TEX = 256, CELL = 32, CELLS = 64;
var count = window.spriteCount || 10000;

// Writes canvas records into the shared command area: word 0 is the fill position in
// bytes, records follow. The engine rewinds word 0 when it takes the records.
function CanvasEncoder(bytes) {
    this.buffer = new ArrayBuffer(bytes);
    this.i32 = new Int32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.i32[0] = 4;
}
CanvasEncoder.prototype.record = function (words) {
    var p = this.i32[0] >> 2;
    if (p + words > this.i32.length) throw new Error("the command area is full");
    this.i32[0] = (p + words) << 2;
    return p;
};
CanvasEncoder.prototype.drawImage9 = function (canvas, img, sx, sy, sw, sh, dx, dy, dw, dh) {
    var i32 = this.i32, f32 = this.f32, p = i32[0] >> 2;
    if (p + 12 > i32.length) throw new Error("the command area is full");
    i32[p] = canvas; i32[p + 1] = 5; i32[p + 2] = img;
    f32[p + 3] = sx; f32[p + 4] = sy; f32[p + 5] = sw; f32[p + 6] = sh;
    f32[p + 7] = dx; f32[p + 8] = dy; f32[p + 9] = dw; f32[p + 10] = dh;
    i32[0] = (p + 12) << 2;
};
CanvasEncoder.prototype.setContextType = function (canvas, type) {
    var p = this.record(4);
    this.i32[p] = 0; this.i32[p + 1] = 9; this.i32[p + 2] = canvas; this.i32[p + 3] = type;
};

// Straight (not premultiplied) RGBA pixels of the 64 discs.
function makeAtlasPixels() {
    var bytes = new Uint8Array(TEX * TEX * 4);
    for (var y = 0; y < TEX; y++)
        for (var x = 0; x < TEX; x++) {
            var c = ((y / CELL) | 0) * (TEX / CELL) + ((x / CELL) | 0);
            var lx = x % CELL, ly = y % CELL;
            var dx = lx - 15.5, dy = ly - 15.5, d = Math.sqrt(dx * dx + dy * dy);
            var a = (15.0 - d) / 2.0;
            a = a < 0 ? 0 : (a > 1 ? 1 : a);
            if (ly >= 16) a *= 0.7;
            var i = (y * TEX + x) * 4;
            bytes[i] = ((c * 37) + lx * 4) & 255;
            bytes[i + 1] = (c * 91 + 64) & 255;
            bytes[i + 2] = (c * 53 + 128) & 255;
            bytes[i + 3] = Math.round(a * 255);
        }
    return bytes.buffer;
}

function makeRng(seed) {  // xorshift32
    var s = seed >>> 0;
    return function () {
        s ^= s << 13; s >>>= 0;
        s ^= s >>> 17;
        s ^= s << 5; s >>>= 0;
        return s / 4294967296;
    };
}

function Scene(n) {
    var r = this.rng = makeRng(2463534242);
    this.maxX = W - CELL;
    this.maxY = H - CELL;
    this.x = new Float64Array(n); this.y = new Float64Array(n);
    this.vx = new Float64Array(n); this.vy = new Float64Array(n);
    this.sx = new Float32Array(n); this.sy = new Float32Array(n);
    for (var i = 0; i < n; i++) {
        this.x[i] = r() * this.maxX; this.y[i] = r() * this.maxY;
        this.vx[i] = r() * 10; this.vy[i] = r() * 10 - 5;
        var cell = i % CELLS;
        this.sx[i] = (cell % 8) * CELL; this.sy[i] = ((cell / 8) | 0) * CELL;
    }
}
Scene.prototype.step = function () {
    var x = this.x, y = this.y, vx = this.vx, vy = this.vy, maxX = this.maxX, maxY = this.maxY, rng = this.rng;
    for (var i = 0, n = x.length; i < n; i++) {
        x[i] += vx[i]; y[i] += vy[i]; vy[i] += 0.5;
        if (x[i] > maxX) { vx[i] = -vx[i]; x[i] = maxX; }
        else if (x[i] < 0) { vx[i] = -vx[i]; x[i] = 0; }
        if (y[i] > maxY) {
            vy[i] *= -0.85; y[i] = maxY;
            if (rng() > 0.5) vy[i] -= rng() * 6;
        } else if (y[i] < 0) { vy[i] = 0; y[i] = 0; }
    }
};
Scene.prototype.draw = function (enc, canvas, img) {
    var x = this.x, y = this.y, sx = this.sx, sy = this.sy;
    for (var i = 0, n = x.length; i < n; i++) enc.drawImage9(canvas, img, sx[i], sy[i], CELL, CELL, x[i], y[i], CELL, CELL);
};

var enc = new CanvasEncoder(64 + 48 * count);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.setContextType(ctx.brennID, 0);
var atlas = new image();
atlas.putBitmapData(makeAtlasPixels(), TEX, TEX);
var scene = new Scene(count);

brenn.setOnDraw(function () {
    scene.step();
    scene.draw(enc, ctx.brennID, atlas.brennImgId);
});

// For the benchmark's measure of one record.
window.bench = { CanvasEncoder: CanvasEncoder };
