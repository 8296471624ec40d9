// The runtime prelude of the app-cache bundle: the tests drive "AppCache" from outside.
var window = this;
window.namesAtStart = Object.getOwnPropertyNames(window);
function bytesOf(text) {
    var out = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) out[i] = text.charCodeAt(i) & 0xFF;
    return out;
}
