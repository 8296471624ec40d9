// A start script that asks for a reload a hundred times at each of its first four starts.
// The starts are counted in a file of the application cache, which outlives the
// generations; window.starts is the count of this one, which the script also reports
// through the platform class ReloadProbe that the test registers.
var dir = brenn.getCachePath();
fs_mkdir(dir);
var file = dir + "/starts.txt";
window.starts = (parseInt(readFileSync(file, "utf8"), 10) || 0) + 1;
writeStrFileSync(file, String(window.starts));
window.frames = 0;
brenn.setOnFrame(function () { window.frames++; });
brenn.callMethod(-1, false, "ReloadProbe", "started:", JSON.stringify([window.starts]));
if (window.starts < 5) {
    for (var i = 0; i < 100; i++) reloadJS();
}
