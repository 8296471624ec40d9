// The runtime prelude of the sound bundle.
var window = this;
