// The runtime prelude of the global-functions bundle. Before any other line runs it
// notes the global names that the engine exported, in the order they were defined.
var window = this;
window.namesAtStart = Object.getOwnPropertyNames(window);
