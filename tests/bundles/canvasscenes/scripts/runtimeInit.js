// The prelude of the canvas scene bundle.
var window = this;
