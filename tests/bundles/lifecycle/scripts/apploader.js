// The lifecycle bundle: counts the device-motion events and the frames, and prints the
// counts when asked, so that the background's effect on each shows.
window.motions = 0;
window.frames = 0;
brenn.setDeviceMotionEvtFunction(function () {
    window.motions++;
});
brenn.setOnFrame(function () {
    window.frames++;
});
window.mark = function (name) {
    print(name + " motions " + window.motions + " frames " + window.frames);
};
// The application tells the script when it leaves for the background and comes back.
window.onVisChange = function (visible) {
    print("visible " + visible);
};
