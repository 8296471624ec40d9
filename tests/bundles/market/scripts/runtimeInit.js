// The runtime prelude of the market bundle.
var window = this;
