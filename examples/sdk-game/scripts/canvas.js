// The canvas's record encoder of the example bundles, run at global scope by their
// start scripts: (0, eval)(brenn.readFileFromAsset("scripts/canvas.js", "utf8")).
//
// Word 0 of the area is its fill position in bytes; records follow, each the canvas id,
// a command number and the command's arguments: 32-bit little-endian integers and
// floats, and texts as a byte count and their UTF-8 bytes, padded to whole words.
function CanvasEncoder(bytes) {
    this.buffer = new ArrayBuffer(bytes);
    this.i32 = new Int32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.u8 = new Uint8Array(this.buffer);
    this.i32[0] = 4;
}
// types names each argument's kind, "i" an integer and "f" a float; a text, when given,
// ends the record.
CanvasEncoder.prototype.put = function (id, cmd, types, args, text) {
    var bytes = text === undefined ? null : utf8(text);
    var p = this.i32[0] >> 2, n = 2 + args.length + (bytes ? 1 + ((bytes.length + 3) >> 2) : 0);
    if (p + n > this.i32.length) throw new Error("the command area is full");
    this.i32[p++] = id;
    this.i32[p++] = cmd;
    for (var i = 0; i < args.length; i++, p++) {
        if (types.charAt(i) === "i") this.i32[p] = args[i];
        else this.f32[p] = args[i];
    }
    if (bytes) {
        this.i32[p++] = bytes.length;
        this.u8.set(bytes, p << 2);
        p += (bytes.length + 3) >> 2;
    }
    this.i32[0] = p << 2;
};
function utf8(text) {
    var s = unescape(encodeURIComponent(text)), out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
}
CanvasEncoder.prototype.beginPath = function (id) { this.put(id, 2, "", []); };
CanvasEncoder.prototype.drawImage = function (id, img, x, y) { this.put(id, 3, "iff", [img, x, y]); };
CanvasEncoder.prototype.globalAlpha = function (id, a) { this.put(id, 13, "f", [a]); };
// Clears the whole screen to black, whatever the rectangle.
CanvasEncoder.prototype.clearRect = function (id, x, y, w, h) { this.put(id, 14, "ffff", [x, y, w, h]); };
CanvasEncoder.prototype.fillStyle = function (id, argb) { this.put(id, 16, "i", [argb | 0]); };
CanvasEncoder.prototype.fillRect = function (id, x, y, w, h) { this.put(id, 17, "ffff", [x, y, w, h]); };
// y is the top of the text.
CanvasEncoder.prototype.fillText = function (id, text, x, y) { this.put(id, 23, "ff", [x, y], text); };
CanvasEncoder.prototype.fill = function (id) { this.put(id, 25, "", []); };
// Angles in radians; the last argument turns it anticlockwise.
CanvasEncoder.prototype.arc = function (id, x, y, r, start, end, anticlockwise) {
    this.put(id, 31, "fffffi", [x, y, r, start, end, anticlockwise ? 1 : 0]);
};
// A CSS font string such as "24px Arial".
CanvasEncoder.prototype.font = function (id, font) { this.put(id, 38, "", [], font); };
