// The performance display bundle: a frame loop that can feed a series of its own. The
// tests show and hide the display with PerfShow and start the series with showSeries.
window.draws = 0;
window.series = null;

brenn.setOnDraw(function () {
    window.draws++;
    if (window.series) PerfUpdateDt(window.series.id, window.series.value);
});

// Registers series id in colour (0xAARRGGBB, as a signed 32-bit number) at scale 1; every
// frame then adds value to it.
window.showSeries = function (id, colour, value) {
    PerfAddData(id, colour | 0, 1, 0);
    window.series = { id: id, value: value };
};
