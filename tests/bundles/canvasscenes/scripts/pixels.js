// The pixels of a scene image from its description, straight RGBA: "gradient" runs red
// along x and green along y over a blue of 128; "checker" is 4 x 4 squares of orange and
// teal. Shared by the bundle and the reference page.
function makePixels(d) {
    var bytes = new Uint8Array(d.width * d.height * 4);
    for (var y = 0; y < d.height; y++)
        for (var x = 0; x < d.width; x++) {
            var i = (y * d.width + x) * 4, c;
            if (d.kind === "gradient") {
                c = [x * 255 / (d.width - 1), y * 255 / (d.height - 1), 128, 255];
            } else {
                c = ((x >> 2) + (y >> 2)) & 1 ? [240, 140, 20, 255] : [20, 160, 170, 255];
            }
            for (var k = 0; k < 4; k++) bytes[i + k] = Math.round(c[k]);
        }
    return bytes.buffer;
}
