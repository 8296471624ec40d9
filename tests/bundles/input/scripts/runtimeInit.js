// The runtime prelude of the input bundle.
var window = this;
