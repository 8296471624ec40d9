// The prelude of the sprite benchmark bundle.
var window = this;
