// The runtime prelude of the WebGL bundle.
var window = this;
