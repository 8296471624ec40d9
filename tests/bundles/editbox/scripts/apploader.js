// The start script of the edit box bundle. window.box is the edit box under test; its
// "input" events are noted in window.got with the touches the game receives, and
// report(path) writes the notes as JSON for the programs that drive the bundle.
// window.writer is a second "BrennInput": it drives the same native box, so it sets the
// box's text without giving box an assigned value of its own to answer.
window.got = [];
window.note = function (entry) {
    window.got.push(entry);
};

brenn.setOnDraw(function () {});
brenn.setTouchEvtFunction(function (code, id, name, x, y) {
    note(["touch", name, x, y]);
});

window.box = new BrennInput();
window.writer = new BrennInput();
window.inputs = 0;
box.addEventListener("input", function () {
    window.inputs++;
    note(["input", this === box, this.value]);
});

// One case of the input filter: the box's settings and its text, and the focus.
window.setup = function (c) {
    box.setForbidEdit(!!c.forbid);
    box.setMaxLength(c.max);
    box.setNumberOnly(!!c.numberOnly);
    box.setRegular(c.pattern || "");
    box.setMultiAble(!!c.multi);
    writer.value = c.text;
    box.focus();
    window.inputs = 0;
};

// What the case left: the input events since its setup, and the text.
window.mark = function (row) {
    note(["row", row, window.inputs, box.value]);
};

window.report = function (path) {
    writeStrFileSync(path, JSON.stringify(window.got));
};
