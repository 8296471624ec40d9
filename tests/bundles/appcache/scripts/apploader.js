// Nothing of its own: the tests make the app caches from outside.
window.started = true;
