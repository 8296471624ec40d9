// Runs before the start script: the browser-like globals the start script expects.
var window = this;

// JavaScriptCore's own console writes nowhere here: its methods go to the engine's
// console, one line on standard error each, the arguments joined by blanks.
(function () {
    function line(args) {
        return Array.prototype.map.call(args, function (a) {
            if (typeof a !== "object" || a === null) return String(a);
            try {
                return JSON.stringify(a);
            } catch (e) {
                return String(a);  // a cycle
            }
        }).join(" ");
    }
    var levels = { log: 3, info: 3, warn: 2, error: 1 };
    var console = window.console = {};
    Object.keys(levels).forEach(function (name) {
        console[name] = function () { _console.log(levels[name], line(arguments)); };
    });
})();
