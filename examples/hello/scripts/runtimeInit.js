// Runs before the start script: the browser-like globals the start script expects.
var window = this;
var console = {
    log: function () {
        print(Array.prototype.join.call(arguments, " "));
    }
};
