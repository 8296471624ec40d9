// The runtime prelude of the files bundle.
var window = this;
