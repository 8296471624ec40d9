// The start script of the frame-loop bundle: counts frames and draws and keeps what it
// can see of its own start in window.start, for the engine tests to read.
window.order.push("apploader");
window.start = {
    strict: (function () { return this; })() === undefined,
    windowIsGlobal: window === globalThis,
    hasBrenn: typeof brenn.setOnFrame === "function" && typeof brenn.setOnDraw === "function",
};
window.frames = 0;
window.draws = 0;
window.drawTimes = [];
window.drawThisIsBrenn = false;
window.frameThisIsBrenn = false;

brenn.setOnDraw(function (t) {
    window.draws++;
    window.drawThisIsBrenn = this === brenn;
    if (window.drawTimes.length < 8) window.drawTimes.push(t);
});
brenn.setOnFrame(function () {
    window.frames++;
    window.frameThisIsBrenn = this === brenn;
    // The draw step of a tick runs before its frame callback.
    window.drawsAtLastFrame = window.draws;
});
print("frameloop started");
