// The sample game's start script. It runs in strict mode as the body of a function
// whose parameter is the global window.
console.log("hello: the sample bundle has started");
var frames = 0;
var draws = 0;
brenn.setOnDraw(function () {
    draws += 1;
});
brenn.setOnFrame(function () {
    frames += 1;
    if (frames % 60 === 0) console.log("hello: " + frames + " frames, " + draws + " drawn");
});
