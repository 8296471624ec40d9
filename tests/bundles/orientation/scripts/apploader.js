// The orientation bundle: the canvas's size as the script sees it at each resize, and the
// resolution the device information reports, each printed as a line. Every frame it
// fills its whole canvas green, with a red square of 32 at its top left corner, so that
// a snapshot shows where the canvas lies on the screen; readBack() prints what the
// screen canvas's read-backs give.
var W = getInnerWidth(), H = getInnerHeight();

// The screen canvas's records, written into the shared command area: word 0 is the fill
// position in bytes; each record is the canvas id, the command and its arguments.
var area = new ArrayBuffer(1 << 12), i32 = new Int32Array(area), f32 = new Float32Array(area);
i32[0] = 4;
function put(id, cmd, ints, floats) {
    var p = i32[0] >> 2;
    i32[p++] = id;
    i32[p++] = cmd;
    for (var i = 0; i < ints.length; i++) i32[p++] = ints[i];
    for (var j = 0; j < floats.length; j++) f32[p++] = floats[j];
    i32[0] = p << 2;
}
brenn.setCmdBuffer(area);
var screen = new context();
screen.setSize(W, H);
put(0, 9, [screen.brennID, 0], []);  // the screen canvas

brenn.setOnDraw(function () {
    var id = screen.brennID;
    put(id, 16, [0xFF00C000 | 0], []);  // fillStyle
    put(id, 17, [], [0, 0, W, H]);       // fillRect
    put(id, 16, [0xFFE00000 | 0], []);
    put(id, 17, [], [0, 0, 32, 32]);
});

brenn.setOnResize(function (width, height) {
    print("resize " + width + "x" + height + " " + getInnerWidth() + "x" + getInnerHeight());
    W = width;
    H = height;
    screen.setSize(W, H);
});
window.resolution = function () {
    print("resolution " + JSON.parse(brennConfig.getDeviceInfo()).resolution);
};
window.size = function () {
    print("size " + getInnerWidth() + "x" + getInnerHeight());
};
// Reads the screen canvas back after the next frame: its pixels from (0, 0), its bottom
// left corner, over W x H, printed as the size and three pixels counted from the top
// left (8, 8, the middle and the far corner); and its picture as a PNG data URL, printed
// whole.
window.readBack = function () {
    screen.setGetPixelsCallback(function (buffer, width, height) {
        var u = new Uint8Array(buffer);
        function at(x, y) {
            var p = (y * width + x) * 4;
            return u[p] + "," + u[p + 1] + "," + u[p + 2];
        }
        print("pixels " + width + "x" + height + " " + at(8, 8) + " " + at(width >> 1, height >> 1) + " " +
              at(width - 1, height - 1));
    });
    screen.setToBase64Callback(function (url) { print("picture " + url); });
    put(screen.brennID, 55, [], [0, 0, W, H]);
    // toBase64: the quality, then the type as a counted text with its zero byte.
    var type = "image/png", n = type.length + 1, p = i32[0] >> 2, bytes = new Uint8Array(area);
    i32[p++] = screen.brennID;
    i32[p++] = 56;
    f32[p++] = 1;
    i32[p++] = n;
    for (var i = 0; i < n; i++) bytes[p * 4 + i] = i < type.length ? type.charCodeAt(i) : 0;
    i32[0] = (p + ((n + 3) >> 2)) << 2;
};
print("start " + W + "x" + H);
