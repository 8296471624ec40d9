// The start script of the market bundle: note(entry) records what the platform channel
// hands the script in window.got, in order; keep(method) makes a function for a method
// of brennMarket that records its name, its argument and whether this is brennMarket.
window.got = [];
window.note = function (entry) {
    window.got.push(entry);
};
window.keep = function (name) {
    return function (text) {
        note([name, text, this === brennMarket]);
    };
};

// "gc()" still collects, and is counted.
window.gcCount = 0;
var collect = gc;
window.gc = function () {
    window.gcCount++;
    collect();
};
