// The orientation bundle: the canvas's size as the script sees it at each resize, and the
// resolution the device information reports, each printed as a line. Every frame it
// fills its whole canvas green, with a red square of 32 at its top left corner, so that
// a snapshot shows where the canvas lies on the screen.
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
print("start " + W + "x" + H);
