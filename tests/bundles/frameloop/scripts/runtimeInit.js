// The runtime prelude of the frame-loop bundle: it runs before the start script, in the
// global scope, after the prelude's own getExePath.
var window = this;
window.preludeSawExePath = (getExePath() === null);
window.order = ["runtimeInit"];
