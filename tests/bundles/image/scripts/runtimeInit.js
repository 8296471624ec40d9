// The runtime prelude of the image bundle: it notes the global names the engine
// exported, in the order they were defined, and gives the tests a small recorder of what
// the images report.
var window = this;
window.namesAtStart = Object.getOwnPropertyNames(window);

// events[name] lists what the image under that name reported, in order:
// {load: [arguments]} or {error: [arguments]}, with the image as this noted.
window.images = {};
window.events = {};
function watch(name, img) {
    images[name] = img;
    events[name] = [];
    img.onload = function () {
        events[name].push({load: Array.prototype.slice.call(arguments), self: this === img});
    };
    img.onerror = function () {
        events[name].push({error: Array.prototype.slice.call(arguments), self: this === img});
    };
    return img;
}
// Loads url into a new image watched under name.
function load(name, url) {
    var img = watch(name, new image());
    img.src = url;
    return img;
}
function reported(name) {
    return events[name] !== undefined && events[name].length > 0;
}
// The bytes of an ArrayBuffer as a plain list, null for anything else.
function bytesOf(buffer) {
    return buffer instanceof ArrayBuffer ? Array.prototype.slice.call(new Uint8Array(buffer)) : null;
}
