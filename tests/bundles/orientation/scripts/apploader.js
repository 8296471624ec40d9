// The orientation bundle: the canvas's size as the script sees it at each resize, and the
// resolution the device information reports, each printed as a line.
brenn.setOnResize(function (width, height) {
    print("resize " + width + "x" + height + " " + getInnerWidth() + "x" + getInnerHeight());
});
window.resolution = function () {
    print("resolution " + JSON.parse(brennConfig.getDeviceInfo()).resolution);
};
print("start " + getInnerWidth() + "x" + getInnerHeight());
