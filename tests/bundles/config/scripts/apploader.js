// The start script of the configuration bundle: keeps the time of every frame update
// in window.frameTimes, from which the engine tests measure the frame rate that the
// renderer's limiter lets through.
window.frames = 0;
window.frameTimes = [];

// Draws nothing, but a draw callback makes every frame update hand a frame over to the
// render side, whose limiter then paces the script too.
brenn.setOnDraw(function () {});
brenn.setOnFrame(function () {
    window.frames++;
    window.frameTimes.push(Date.now());
    if (window.frameTimes.length > 400) window.frameTimes.shift();
});

// Frames per second over the frame updates after the first `after` ones: the count of
// intervals over their span.
window.rateSince = function (after) {
    var times = window.frameTimes.slice(-(window.frames - after));
    if (times.length < 2) return 0;
    return (times.length - 1) * 1000 / (times[times.length - 1] - times[0]);
};
