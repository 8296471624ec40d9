// The assistant bundle: records what the assistant's panel and the game's touches do.
// The assistant's back runs history.back(): count the calls.
if (typeof history === "undefined") window.history = {};
history.back = function () {
    window.backs = (window.backs || 0) + 1;
};
// The assistant's reload runs reloadJS(true), which starts this script afresh.
brenn.setTouchEvtFunction(function (code, id, name) {
    window.touches = window.touches ? window.touches + "," + name : name;
});
window.started = true;
window.report = function (path) {
    writeStrFileSync(path, JSON.stringify({ touches: window.touches || "", backs: window.backs || 0 }));
};
