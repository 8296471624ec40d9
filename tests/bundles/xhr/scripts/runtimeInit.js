// The runtime prelude of the request bundle: it notes the global names the engine
// exported, in the order they were defined, and gives the tests a small recorder of what
// the request objects deliver.
var window = this;
window.namesAtStart = Object.getOwnPropertyNames(window);

// The arguments a request's function received, in a form JSON keeps: ArrayBuffers as
// {bytes: [...]}, everything else as it is.
function describeArgs(args) {
    var out = [];
    for (var i = 0; i < args.length; i++) {
        var a = args[i];
        out.push(a instanceof ArrayBuffer ? {bytes: Array.prototype.slice.call(new Uint8Array(a))} : a);
    }
    return out;
}

// answers[name] becomes {ok: [...]} or {error: [...]} when the request's completion or
// error function is called; calls[name] counts the calls, sameThis notes whether each
// call had the request object as this.
window.answers = {};
window.calls = {};
window.requests = {};
function recorder(name) {
    function keep(kind) {
        return function () {
            var entry = {};
            entry[kind] = describeArgs(arguments);
            entry.sameThis = this === requests[name];
            answers[name] = entry;
            calls[name] = (calls[name] || 0) + 1;
        };
    }
    return {ok: keep("ok"), error: keep("error")};
}

// A GET of url through a new request object, its answer recorded under name.
function get(name, url, typeCode) {
    var r = new _XMLHttpRequest();
    requests[name] = r;
    r._open("GET", url, true);
    if (typeCode !== undefined) r.responseTypeCode = typeCode;
    var f = recorder(name);
    r.setPostCB(f.ok, f.error);
    r.getData(url);
    return r;
}
function answered(names) {
    return names.every(function (n) { return answers[n] !== undefined; });
}
