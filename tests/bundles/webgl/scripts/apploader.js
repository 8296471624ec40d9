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
    P.colorMask = function (r, g, b, a) { this.cmd(18); this.w((r ? 1 : 0) | (g ? 256 : 0) | (b ? 65536 : 0) | (a ? 16777216 : 0)); };
    P.blendFunc = function (s, d) { this.cmd(53); this.w(s | (d << 16)); };
    P.cullFace = function (m) { this.cmd(59); this.w(m); };
    P.depthFunc = function (f) { this.cmd(63); this.w(f); };
    P.depthMask = function (on) { this.cmd(64); this.w(on ? 1 : 0); };
    P.stencilFunc = function (f, ref, mask) { this.cmd(66); this.w(f); this.w(ref); this.w(mask); };
    P.stencilMask = function (mask) { this.cmd(67); this.w(mask); };
    P.stencilOp = function (a, b, c) { this.cmd(68); this.w(a); this.w(b); this.w(c); };
    P.frontFace = function (m) { this.cmd(85); this.w(m); };
    P.pixelStorei = function (p, v) { this.cmd(24); this.w(p); this.w(v); };
    // A record for a 2D canvas in the same stream: integers, then floats.
    P.canvas = function (id, c, ints, floats) {
        this.w(id); this.w(c);
        for (var i = 0; i < ints.length; i++) this.w(ints[i]);
        for (var j = 0; j < floats.length; j++) this.f(floats[j]);
    };
})(WebGLEncoder.prototype);

var gl = new WebGLEncoder(new WebGLContext());
var scene = null, sceneState = null;
window.shown = 0;
window.showScene = function (name) {
    scene = SCENES[name] || RUNTIME_SCENES[name];
    sceneState = scene.setup(gl);
    window.shown = 0;
};

// Scenes of the runtime alone. "carried" sets its program, buffer, attribute, texture,
// uniforms and viewport once and draws with them every frame: a green square in the
// middle of the left half. After drawing it leaves depth, cull, scissor and stencil
// tests on that would each draw nothing, blending off, colour writes cut to red, write
// masks off, other textures on two units and unpack alignment 1; "carried_fb" also
// leaves its own framebuffer bound.
var GL2 = {
    DEPTH_TEST: 0x0B71, CULL_FACE: 0x0B44, STENCIL_TEST: 0x0B90, BLEND: 0x0BE2, NEVER: 0x0200,
    FRONT_AND_BACK: 0x0408, CW: 0x0900, ZERO: 0, ONE: 1, KEEP: 0x1E00, INVERT: 0x150A, UNPACK_ALIGNMENT: 0x0CF5
};
// Undoes what a "carried" scene leaves behind, before it draws (or sets up again).
function openState(gl) {
    gl.bindFramebuffer(GLC.FRAMEBUFFER, null);
    gl.disable(GL2.DEPTH_TEST);
    gl.disable(GL2.CULL_FACE);
    gl.disable(GLC.SCISSOR_TEST);
    gl.disable(GL2.STENCIL_TEST);
    gl.colorMask(true, true, true, true);
    gl.enable(GL2.BLEND);
}
function carriedScene(leaveFramebuffer) {
    return {
        setup: function (gl) {
            openState(gl);
            var s = { tex: textureProgram(gl), quad: sceneBuffer(gl, QUAD), green: nearestTexture(gl, 4),
                      other: nearestTexture(gl, 4), fb: gl.createFramebuffer() };
            gl.bindFramebuffer(GLC.FRAMEBUFFER, s.fb);
            gl.framebufferTexture2D(GLC.FRAMEBUFFER, GLC.COLOR_ATTACHMENT0, GLC.TEXTURE_2D, s.green, 0);
            gl.viewport(0, 0, 4, 4);
            gl.clearColor(0, 0.8, 0.2, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.bindFramebuffer(GLC.FRAMEBUFFER, null);
            gl.viewport(0, 0, SCENE_SIZE / 2, SCENE_SIZE);
            gl.useProgram(s.tex.program);
            gl.activeTexture(GLC.TEXTURE0 + 1);
            gl.bindTexture(GLC.TEXTURE_2D, s.green);
            gl.uniform1i(s.tex.tex, 1);
            gl.uniform4f(s.tex.add, 0, 0, 0, 0);
            gl.bindBuffer(GLC.ARRAY_BUFFER, s.quad);
            gl.vertexAttribPointer(s.tex.pos, 2, GLC.FLOAT, false, 8, 0);
            gl.enableVertexAttribArray(s.tex.pos);
            gl.blendFunc(GL2.ONE, GL2.ZERO);
            gl.depthFunc(GL2.NEVER);
            gl.cullFace(GL2.FRONT_AND_BACK);
            gl.frontFace(GL2.CW);
            gl.scissor(0, 0, 1, 1);
            gl.stencilFunc(GL2.NEVER, 1, 255);
            gl.stencilOp(GL2.INVERT, GL2.INVERT, GL2.INVERT);
            return s;
        },
        draw: function (gl, s) {
            openState(gl);
            gl.drawArrays(GLC.TRIANGLES, 0, 6);
            gl.enable(GL2.DEPTH_TEST);
            gl.enable(GL2.CULL_FACE);
            gl.enable(GLC.SCISSOR_TEST);
            gl.enable(GL2.STENCIL_TEST);
            gl.disable(GL2.BLEND);
            gl.colorMask(true, false, false, false);
            gl.depthMask(false);
            gl.stencilMask(0);
            gl.pixelStorei(GL2.UNPACK_ALIGNMENT, 1);
            gl.activeTexture(GLC.TEXTURE0);
            gl.bindTexture(GLC.TEXTURE_2D, s.other);
            if (leaveFramebuffer) gl.bindFramebuffer(GLC.FRAMEBUFFER, s.fb);
        }
    };
}
// "canvas" draws on framebuffer 0 by the canvas's own size, wherever the canvas lies on
// the screen: its whole canvas cleared blue, then, under a scissor on its bottom left
// quarter, its own framebuffer's texture cleared green and the canvas cleared red, then,
// through a viewport on the canvas's top right quarter, that texture (the textured
// program draws the middle half of the viewport).
function canvasScene() {
    return {
        setup: function (gl) {
            openState(gl);
            var s = { tex: textureProgram(gl), quad: sceneBuffer(gl, QUAD), green: nearestTexture(gl, 4),
                      fb: gl.createFramebuffer() };
            gl.bindFramebuffer(GLC.FRAMEBUFFER, s.fb);
            gl.framebufferTexture2D(GLC.FRAMEBUFFER, GLC.COLOR_ATTACHMENT0, GLC.TEXTURE_2D, s.green, 0);
            gl.bindFramebuffer(GLC.FRAMEBUFFER, null);
            return s;
        },
        draw: function (gl, s) {
            var W = getInnerWidth(), H = getInnerHeight();
            openState(gl);
            gl.viewport(0, 0, W, H);
            gl.clearColor(0, 0, 1, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.enable(GLC.SCISSOR_TEST);
            gl.scissor(0, 0, W / 2, H / 2);
            gl.bindFramebuffer(GLC.FRAMEBUFFER, s.fb);
            gl.clearColor(0, 0.8, 0.2, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.bindFramebuffer(GLC.FRAMEBUFFER, null);
            gl.clearColor(1, 0, 0, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.disable(GLC.SCISSOR_TEST);
            gl.viewport(W / 2, H / 2, W / 2, H / 2);
            gl.useProgram(s.tex.program);
            gl.activeTexture(GLC.TEXTURE0);
            gl.bindTexture(GLC.TEXTURE_2D, s.green);
            gl.uniform1i(s.tex.tex, 0);
            gl.uniform4f(s.tex.add, 0, 0, 0, 0);
            drawWith(gl, s.tex, s.quad, 6);
        }
    };
}
var RUNTIME_SCENES = { carried: carriedScene(false), carried_fb: carriedScene(true), canvas: canvasScene() };

// A 2D screen canvas drawn after the WebGL scene in every frame once show2D() was
// called: the right half filled, a render-target canvas drawn on it, and a fill inside a
// turned (stencil) clip.
var screen2D = null, target2D = null;
window.show2D = function () {
    screen2D = new context();
    screen2D.setSize(SCENE_SIZE, SCENE_SIZE);
    target2D = new context();
    target2D.setSize(24, 24);
    gl.canvas(0, 9, [screen2D.brennID, 0], []);
    gl.canvas(0, 9, [target2D.brennID, 1], []);
};
function rgba(r, g, b, a) { return ((a << 24) | (r << 16) | (g << 8) | b) | 0; }
function draw2D() {
    var s = screen2D.brennID, t = target2D.brennID;
    gl.canvas(t, 0, [], []);
    gl.canvas(t, 16, [rgba(250, 200, 0, 255)], []);
    gl.canvas(t, 17, [], [0, 0, 24, 24]);
    gl.canvas(t, 16, [rgba(0, 0, 200, 255)], []);
    gl.canvas(t, 17, [], [6, 6, 12, 12]);
    gl.canvas(t, 1, [], []);
    gl.canvas(s, 0, [], []);
    gl.canvas(s, 16, [rgba(30, 60, 250, 255)], []);
    gl.canvas(s, 17, [], [64, 0, 64, 128]);
    gl.canvas(s, 35, [t], [72, 8]);
    gl.canvas(s, 10, [], [100, 90]);
    gl.canvas(s, 9, [], [0.5]);
    gl.canvas(s, 2, [], []);
    gl.canvas(s, 6, [], [-14, -14, 28, 28]);
    gl.canvas(s, 7, [], []);
    gl.canvas(s, 16, [rgba(255, 0, 0, 255)], []);
    gl.canvas(s, 17, [], [-30, -30, 60, 60]);
    gl.canvas(s, 1, [], []);
}

brenn.setOnDraw(function () {
    if (scene) {
        scene.draw(gl, sceneState);
        window.shown++;
    }
    if (screen2D) draw2D();
    gl.flush();
});
