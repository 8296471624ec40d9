// The runtime prelude of the websocket bundle.
var window = this;
