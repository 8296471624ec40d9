// Nothing of its own: the tests make the requests from outside.
window.started = true;
