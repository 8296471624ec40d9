// Nothing of its own: the tests drive "brenn" from outside.
window.started = true;
