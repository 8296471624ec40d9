// The prelude of the configuration bundle: the global object as window.
var window = this;
