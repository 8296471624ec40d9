// The sample game's start script. It runs in strict mode as the body of a function
// whose parameter is the global window.
//
// It draws on the screen canvas: a few filled rectangles and sprites move under the
// frame callback, and a bar along the bottom holds a line of text, a disc and a picture
// of the bundle. The canvas's records are written by the bundle's small encoder
// (scripts/canvas.js) into its shared command area; the engine takes them with each frame.
console.log("hello: the sample bundle has started");
var W = getInnerWidth(), H = getInnerHeight();

// Text is drawn and measured only once the default font is named: "" takes a copy of
// the system font.
if (!brenn.initFreeTypeDefaultFontFromFile("")) console.error("hello: no default font, text is not drawn");

(0, eval)(brenn.readFileFromAsset("scripts/canvas.js", "utf8"));

var enc = new CanvasEncoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.put(0, 9, "ii", [ctx.brennID, 0]);  // the screen canvas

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

// A picture of the bundle, named relative to the bundle: its bytes are read from the
// bundle and loaded from a copy in the writable root, since an image's src is a path
// or a URL and no path names the bundle.
var picture = new image();
var picturePath = brenn.getCachePath() + "/hello.png";
var pictureBytes = brenn.readFileFromAsset("images/hello.png", "raw");
fs_mkdir(brenn.getCachePath());
if (pictureBytes && fs_writeFileSync(picturePath, pictureBytes)) {
    picture.onload = function () { console.log("hello: images/hello.png is " + picture.width + " x " + picture.height); };
    picture.onerror = function (code) { console.error("hello: images/hello.png did not load: " + code); };
    picture.src = picturePath;
} else {
    console.error("hello: images/hello.png is not in the bundle");
}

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

// The bar along the bottom: 40 pixels high, a line of text from its left, then the disc
// and the picture at its right end.
var BAR = 40;
function drawBar(id) {
    var top = H - BAR;
    enc.fillStyle(id, 0xFF202040);
    enc.fillRect(id, 0, top, W, BAR);
    enc.font(id, "24px Arial");
    enc.fillStyle(id, 0xFFFFFFFF);
    enc.fillText(id, "Hello from tarkoBT", 12, top + 8);
    enc.fillStyle(id, 0xFFE05030);
    enc.beginPath(id);
    enc.arc(id, W - 100, top + BAR / 2, 14, 0, 2 * Math.PI, false);
    enc.fill(id);
    if (picture.complete) enc.drawImage(id, picture.brennImgId, W - 72, top + 4);
}

var frames = 0;
var draws = 0;
brenn.setOnDraw(function () {
    draws += 1;
    var id = ctx.brennID;
    enc.clearRect(id, 0, 0, W, H);
    rects.forEach(function (r) {
        enc.fillStyle(id, r.colour);
        enc.fillRect(id, r.x, r.y, r.w, r.h);
    });
    sprites.forEach(function (s) { enc.drawImage(id, sprite.brennImgId, s.x, s.y); });
    drawBar(id);
});
brenn.setOnFrame(function () {
    frames += 1;
    rects.forEach(function (r) { move(r, r.w, r.h); });
    sprites.forEach(function (s) { move(s, 32, 32); });
    if (frames % 60 === 0) console.log("hello: " + frames + " frames, " + draws + " drawn");
});
