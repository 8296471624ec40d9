// The bundle's own library: the start script needs window.
var window = this;
