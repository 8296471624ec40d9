// Draws one of the scenes of scenes.js every frame through a WebGL encoder of its own,
// which writes the WebGL records of the runtime for its "WebGLContext". The scene is
// chosen with showScene(name) (a --sim "eval" line); window.shown counts the frames
// drawn since.
// Indirect: its declarations become globals, out of this strict function's scope.
(0, eval)(readTextAsset('scripts/scenes.js'));

function WebGLEncoder(context) {
    this.context = context;  // kept: its finalisation would delete the render side's context
    this.id = context.brennID;
    this.ab = new ArrayBuffer(1 << 16);
    this.i32 = new Int32Array(this.ab);
    this.f32 = new Float32Array(this.ab);
    this.u8 = new Uint8Array(this.ab);
    this.pos = 0;
    this.nextId = 1;
    this.nextLocation = 50000;
}
(function (P) {
    P.w = function (v) { this.i32[this.pos++] = v; };
    P.f = function (v) { this.f32[this.pos++] = v; };
    P.cmd = function (c) { this.w(this.id); this.w(c); };
    P.bytes = function (u8) {
        this.w(u8.length);
        this.u8.set(u8, this.pos * 4);
        this.pos += (u8.length + 3) >> 2;
    };
    P.text = function (s) {
        var b = new Uint8Array(s.length + 1);
        for (var i = 0; i < s.length; ++i) b[i] = s.charCodeAt(i);
        this.bytes(b);
    };
    P.object = function (c) { var o = { id: this.nextId++ }; this.cmd(c); this.w(o.id); return o; };
    P.ref = function (o) { return o ? o.id : 0; };
    P.flush = function () {
        if (this.pos > 0) brenn.appendBuffer(this.ab, this.pos * 4, 0);
        this.pos = 0;
    };

    P.createShader = function (type) { var o = { id: this.nextId++ }; this.cmd(5); this.w(type); this.w(o.id); return o; };
    P.shaderSource = function (s, src) { this.cmd(6); this.w(s.id); this.text(src); };
    P.compileShader = function (s) { this.cmd(7); this.w(s.id); };
    P.createProgram = function () { return this.object(9); };
    P.attachShader = function (p, s) { this.cmd(10); this.w(p.id); this.w(s.id); };
    P.linkProgram = function (p) { this.cmd(11); this.w(p.id); };
    P.useProgram = function (p) { this.cmd(13); this.w(this.ref(p)); };
    P.location = function (c, p, name) {
        var l = this.nextLocation++;
        this.cmd(c); this.w(p.id); this.w(l); this.text(name);
        return l;
    };
    P.getUniformLocation = function (p, name) { return this.location(14, p, name); };
    P.getAttribLocation = function (p, name) { return this.location(15, p, name); };
    P.createBuffer = function () { return this.object(1); };
    P.bindBuffer = function (t, b) { this.cmd(2); this.w(t); this.w(this.ref(b)); };
    P.bufferData = function (t, data, usage) {
        this.cmd(3); this.w(t); this.w(usage);
        this.bytes(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    };
    P.vertexAttribPointer = function (l, size, type, normalized, stride, offset) {
        this.cmd(51); this.w(l); this.w(size); this.w(type); this.w(normalized ? 1 : 0); this.w(stride); this.w(offset);
    };
    P.enableVertexAttribArray = function (l) { this.cmd(52); this.w(l); };
    P.uniform1i = function (l, v) { this.cmd(33); this.w(l); this.w(v); };
    P.uniform4f = function (l, a, b, c, d) { this.cmd(38); this.w(l); this.f(a); this.f(b); this.f(c); this.f(d); };
    P.drawArrays = function (mode, first, count) { this.cmd(57); this.w(mode); this.w(first); this.w(count); };
    P.clearColor = function (r, g, b, a) { this.cmd(21); this.f(r); this.f(g); this.f(b); this.f(a); };
    P.clear = function (mask) { this.cmd(20); this.w(mask); };
    P.viewport = function (x, y, w, h) { this.cmd(19); this.w(x | (y << 16)); this.w(w | (h << 16)); };
    P.enable = function (c) { this.cmd(17); this.w(c); };
    P.disable = function (c) { this.cmd(16); this.w(c); };
    P.scissor = function (x, y, w, h) { this.cmd(76); this.w(x); this.w(y); this.w(w); this.w(h); };
    P.createTexture = function () { return this.object(22); };
    P.bindTexture = function (t, tex) { this.cmd(23); this.w(t); this.w(this.ref(tex)); };
    P.activeTexture = function (unit) { this.cmd(30); this.w(unit); };
    P.texParameteri = function (t, p, v) { this.cmd(29); this.w(t); this.w(p); this.w(v); };
    // Only uploads without pixels: a zero-filled texture.
    P.texImage2D = function (t, level, internalFormat, w, h, border, format, type) {
        this.cmd(26); this.w(t); this.w(level); this.w(internalFormat); this.w(w); this.w(h); this.w(border);
        this.w(format); this.w(type); this.w(0); this.w(0); this.w(-1);
    };
    P.createFramebuffer = function () { return this.object(60); };
    P.bindFramebuffer = function (t, fb) { this.cmd(62); this.w(t); this.w(this.ref(fb)); };
    P.framebufferTexture2D = function (t, attachment, texTarget, tex, level) {
        this.cmd(78); this.w(t); this.w(attachment); this.w(texTarget); this.w(tex.id); this.w(level);
    };
})(WebGLEncoder.prototype);

var gl = new WebGLEncoder(new WebGLContext());
var scene = null, sceneState = null;
window.shown = 0;
window.showScene = function (name) {
    scene = SCENES[name];
    sceneState = scene.setup(gl);
    window.shown = 0;
};
brenn.setOnDraw(function () {
    if (scene) {
        scene.draw(gl, sceneState);
        window.shown++;
    }
    gl.flush();
});
