// The start script of the websocket bundle: window.connect(url) opens a BrennWebSocket
// whose handlers record every call in window.got, in order, with the handler's
// arguments, whether `this` was the socket and the socket's readyState at the time.
// Messages are recorded as ["message", "text", value] or ["message", "binary", [bytes]];
// a long text as ["message", "text", "<length> <first char> <last char>"].
window.got = [];
window.note = function (entry) {
    window.got.push(entry);
};

function describe(data) {
    if (typeof data === "string") {
        if (data.length > 64) return ["text", data.length + " " + data.charAt(0) + " " + data.charAt(data.length - 1)];
        return ["text", data];
    }
    if (data instanceof ArrayBuffer) return ["binary", Array.prototype.slice.call(new Uint8Array(data))];
    return ["other", typeof data];
}

window.connect = function (url) {
    var ws = arguments.length === 0 ? new BrennWebSocket() : new BrennWebSocket(url);
    ws.onopen = function (arg) {
        note(["open", arg, arguments.length, this === ws, ws.readyState]);
    };
    ws._onmessage = function (data) {
        note(["message"].concat(describe(data)).concat([this === ws]));
    };
    ws.onclose = function (arg) {
        note(["close", arg, arguments.length, this === ws, ws.readyState]);
    };
    ws.onerror = function (arg) {
        note(["error", arg, arguments.length, this === ws, ws.readyState]);
    };
    window.ws = ws;
    return ws.readyState;
};

// Counts the entries of window.got of one kind.
window.count = function (kind) {
    var n = 0;
    for (var i = 0; i < window.got.length; ++i) n += window.got[i][0] === kind ? 1 : 0;
    return n;
};

brenn.setOnDraw(function () {});
