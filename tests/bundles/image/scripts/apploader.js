// The start script of the image bundle. The engine tests make their images from outside;
// a draw callback makes every frame update hand its commands to the render side, so the
// records the images write reach it, and window.frames counts the updates.
window.frames = 0;
brenn.setOnDraw(function () {});
window.pending = null;
brenn.setOnFrame(function () {
    window.frames++;
    if (window.pending && window.frames >= window.pending.at) {
        var run = window.pending.run;
        window.pending = null;
        run();
    }
});
window.started = true;

// What the program's test asks for through an eval line: the two pictures loaded, their
// sizes and pixels read back, and an image made from pixels; one line reports it all.
window.runChecks = function (pngUrl, jpegUrl) {
    var left = 2;
    var out = {};
    function report() {
        if (--left > 0) return;
        var made = watch("made", new image());
        made.putBitmapData(new Uint8Array([1, 2, 3, 255, 4, 5, 6, 128]).buffer, 2, 1);
        out.made = {src: made.src, complete: made.complete, id: made.brennImgId,
                    pixels: bytesOf(made.getImageData(0, 0, 2, 1))};
        // Reported three frames later, when the render side has taken the images handed
        // over, so a stop right after the report leaves none of them behind.
        window.pending = {at: window.frames + 3, run: function () {
            print("image bundle: " + JSON.stringify(out));
        }};
    }
    function check(name, url) {
        var img = watch(name, new image());
        img.onload = function () {
            out[name] = {size: [img.width, img.height], complete: img.complete, args: arguments.length,
                         pixels: bytesOf(img.getImageData(0, 0, img.width, img.height))};
            report();
        };
        img.onerror = function (code) {
            out[name] = {error: code};
            report();
        };
        img.src = url;
    }
    check("png", pngUrl);
    check("jpeg", jpegUrl);
};
