// The runtime prelude of the edit box bundle.
var window = this;
