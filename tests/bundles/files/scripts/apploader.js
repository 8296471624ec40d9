// The files bundle: "File" and "FileReader", "ZipFile", "_DOMParser" and "history" from
// script. Engine tests drive it through its helpers; tarkoBT runs window.runChecks(dir)
// from an --sim eval line with a directory of fixtures and reads what it prints.

// Every event of a watched reader, as text: "loadstart:STATE", "load:STATE:RESULT:ERROR",
// "error:NAME:STATE:ERROR:RESULT", "loadend:STATE:ERROR"; window.done is set at loadend.
window.events = [];
window.done = false;
window.describe = function (value) {
    if (value === null) return 'null';
    if (value === undefined) return 'undefined';
    if (value instanceof ArrayBuffer) return 'ab[' + Array.prototype.join.call(new Uint8Array(value), ',') + ']';
    return JSON.stringify(value);
};
window.watch = function (reader) {
    reader.onloadstart = function () { events.push('loadstart:' + this.readyState); };
    reader.onload = function () {
        events.push('load:' + this.readyState + ':' + describe(this.result) + ':' + this.error);
    };
    reader.onerror = function (name) {
        events.push('error:' + name + ':' + this.readyState + ':' + this.error + ':' + describe(this.result));
    };
    reader.onloadend = function () {
        events.push('loadend:' + this.readyState + ':' + this.error);
        window.done = true;
    };
    return reader;
};
// Starts a watched read: mode "text" or "binary".
window.startRead = function (path, mode, setup) {
    window.events = [];
    window.done = false;
    var reader = watch(new FileReader());
    if (setup) setup(reader);
    window.lastReader = reader;
    window.lastFile = new File(path);
    if (mode === 'binary') reader.readAsArrayBuffer(lastFile); else reader.readAsText(lastFile);
    return reader;
};

window.runChecks = function (dir) {
    var reader = new FileReader();
    reader.onerror = function (name) { print('files bundle: read error ' + name); };
    reader.onload = function () {
        print('files bundle: text ' + JSON.stringify(this.result));
        var zip = new ZipFile();
        if (!zip.setSrc(dir + '/sample.zip')) {
            print('files bundle: no archive');
            return;
        }
        var names = [];
        zip.forEach(function (i, name, isDir, size) { names.push(name + ':' + size); });
        print('files bundle: archive ' + names.join(','));
        print('files bundle: entry ' + String.fromCharCode.apply(null, new Uint8Array(zip.readFile(4))));
        zip.close();
        var parser = new _DOMParser();
        parser.onerror = function (code) { print('files bundle: xml error ' + code); };
        parser.onload = function () {
            var root = this.getResult().childNodes[0];
            print('files bundle: xml ' + root.nodeName + ' ' + root.attributes[0].nodeValue + ' ' +
                  root.childNodes.map(function (n) { return n.nodeName; }).join(','));
            history._push('start.html');
            history._push('next.html');
            history._push('next.html');
            print('files bundle: history ' + history.length);
            history.back();
        };
        parser.src = 'file://' + dir + '/doc.xml';
    };
    reader.readAsText(new File(dir + '/bom.txt'));
};

if (brenn.presetUrl) print('files bundle: back at ' + brenn.presetUrl + ' of ' + history.length);
