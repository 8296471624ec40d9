// The prelude of the node scene bundle.
var window = this;
