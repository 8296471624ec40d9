// The start script of the image bundle: the tests make the images from outside. A draw
// callback makes every frame update hand its commands to the render side, so the records
// the images write reach it; window.frames counts the updates.
window.frames = 0;
brenn.setOnDraw(function () {});
brenn.setOnFrame(function () {
    window.frames++;
});
window.started = true;
