// Small WebGL programs drawn by both the runtime (through the bundle's encoder) and a
// browser (plain WebGL), 128 x 128, for a pixel comparison. Each scene has setup(gl),
// run once, and draw(gl, state), run every frame. Only the WebGL calls the encoder
// knows are used, with numeric constants.
var SCENE_SIZE = 128;
var GLC = {
    VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30, ARRAY_BUFFER: 0x8892, STATIC_DRAW: 0x88E4, FLOAT: 0x1406,
    TRIANGLES: 4, COLOR_BUFFER_BIT: 0x4000, TEXTURE_2D: 0x0DE1, RGBA: 0x1908, UNSIGNED_BYTE: 0x1401,
    TEXTURE_MIN_FILTER: 0x2801, TEXTURE_MAG_FILTER: 0x2800, NEAREST: 0x2600, TEXTURE_WRAP_S: 0x2802,
    TEXTURE_WRAP_T: 0x2803, CLAMP_TO_EDGE: 0x812F, FRAMEBUFFER: 0x8D40, COLOR_ATTACHMENT0: 0x8CE0,
    SCISSOR_TEST: 0x0C11, TEXTURE0: 0x84C0
};

function sceneProgram(gl, vs, fs) {
    var v = gl.createShader(GLC.VERTEX_SHADER);
    gl.shaderSource(v, vs);
    gl.compileShader(v);
    var f = gl.createShader(GLC.FRAGMENT_SHADER);
    gl.shaderSource(f, fs);
    gl.compileShader(f);
    var p = gl.createProgram();
    gl.attachShader(p, v);
    gl.attachShader(p, f);
    gl.linkProgram(p);
    return p;
}

function sceneBuffer(gl, values) {
    var b = gl.createBuffer();
    gl.bindBuffer(GLC.ARRAY_BUFFER, b);
    gl.bufferData(GLC.ARRAY_BUFFER, new Float32Array(values), GLC.STATIC_DRAW);
    return b;
}

var COLOR_VS = 'attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }';
var COLOR_FS = 'precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }';
var TEX_VS = 'attribute vec2 a_pos; varying vec2 v_uv;' +
    ' void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos * 0.5, 0.0, 1.0); }';
var TEX_FS = 'precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex; uniform vec4 u_add;' +
    ' void main() { gl_FragColor = texture2D(u_tex, v_uv) + u_add; }';
// Two triangles over the whole clip space (the textured program halves it).
var QUAD = [-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1];

function colorProgram(gl) {
    var p = sceneProgram(gl, COLOR_VS, COLOR_FS);
    return { program: p, color: gl.getUniformLocation(p, 'u_color'), pos: gl.getAttribLocation(p, 'a_pos') };
}

function textureProgram(gl) {
    var p = sceneProgram(gl, TEX_VS, TEX_FS);
    return { program: p, tex: gl.getUniformLocation(p, 'u_tex'), add: gl.getUniformLocation(p, 'u_add'),
             pos: gl.getAttribLocation(p, 'a_pos') };
}

function nearestTexture(gl, size) {
    var t = gl.createTexture();
    gl.bindTexture(GLC.TEXTURE_2D, t);
    gl.texImage2D(GLC.TEXTURE_2D, 0, GLC.RGBA, size, size, 0, GLC.RGBA, GLC.UNSIGNED_BYTE, null);
    gl.texParameteri(GLC.TEXTURE_2D, GLC.TEXTURE_MIN_FILTER, GLC.NEAREST);
    gl.texParameteri(GLC.TEXTURE_2D, GLC.TEXTURE_MAG_FILTER, GLC.NEAREST);
    gl.texParameteri(GLC.TEXTURE_2D, GLC.TEXTURE_WRAP_S, GLC.CLAMP_TO_EDGE);
    gl.texParameteri(GLC.TEXTURE_2D, GLC.TEXTURE_WRAP_T, GLC.CLAMP_TO_EDGE);
    return t;
}

function drawWith(gl, prog, buffer, count) {
    gl.useProgram(prog.program);
    gl.bindBuffer(GLC.ARRAY_BUFFER, buffer);
    gl.vertexAttribPointer(prog.pos, 2, GLC.FLOAT, false, 8, 0);
    gl.enableVertexAttribArray(prog.pos);
    gl.drawArrays(GLC.TRIANGLES, 0, count);
}

var SCENES = {
    clear: {
        setup: function (gl) { return {}; },
        draw: function (gl) {
            gl.viewport(0, 0, SCENE_SIZE, SCENE_SIZE);
            gl.clearColor(0.25, 0.5, 0.75, 1.0);
            gl.clear(GLC.COLOR_BUFFER_BIT);
        }
    },
    // Its edges pass through no pixel centre, so that every rasteriser covers the same
    // pixels.
    triangle: {
        setup: function (gl) {
            return { prog: colorProgram(gl), buffer: sceneBuffer(gl, [-0.75, -0.75, 0.75, -0.75, -0.75, 0.0]) };
        },
        draw: function (gl, s) {
            gl.viewport(0, 0, SCENE_SIZE, SCENE_SIZE);
            gl.clearColor(0, 0, 0, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.useProgram(s.prog.program);
            gl.uniform4f(s.prog.color, 0.9, 0.3, 0.1, 1.0);
            drawWith(gl, s.prog, s.buffer, 3);
        }
    },
    zerotexture: {
        setup: function (gl) {
            return { prog: textureProgram(gl), buffer: sceneBuffer(gl, QUAD), tex: nearestTexture(gl, 8) };
        },
        draw: function (gl, s) {
            gl.viewport(0, 0, SCENE_SIZE, SCENE_SIZE);
            gl.clearColor(0, 0, 0, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.useProgram(s.prog.program);
            gl.activeTexture(GLC.TEXTURE0);
            gl.bindTexture(GLC.TEXTURE_2D, s.tex);
            gl.uniform1i(s.prog.tex, 0);
            gl.uniform4f(s.prog.add, 0.2, 0.4, 0.6, 1.0);
            drawWith(gl, s.prog, s.buffer, 6);
        }
    },
    // Draws into a 64 x 64 texture (red, a green left half), then onto the screen
    // through framebuffer null, 1:1 in the middle.
    rendertotexture: {
        setup: function (gl) {
            var s = { color: colorProgram(gl), tex: textureProgram(gl), quad: sceneBuffer(gl, QUAD),
                      left: sceneBuffer(gl, [-1, -1, 0, -1, -1, 1, -1, 1, 0, -1, 0, 1]) };
            s.target = nearestTexture(gl, 64);
            s.fb = gl.createFramebuffer();
            gl.bindFramebuffer(GLC.FRAMEBUFFER, s.fb);
            gl.framebufferTexture2D(GLC.FRAMEBUFFER, GLC.COLOR_ATTACHMENT0, GLC.TEXTURE_2D, s.target, 0);
            gl.bindFramebuffer(GLC.FRAMEBUFFER, null);
            return s;
        },
        draw: function (gl, s) {
            gl.bindFramebuffer(GLC.FRAMEBUFFER, s.fb);
            gl.viewport(0, 0, 64, 64);
            gl.clearColor(1, 0, 0, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.useProgram(s.color.program);
            gl.uniform4f(s.color.color, 0.0, 0.8, 0.2, 1.0);
            drawWith(gl, s.color, s.left, 6);
            gl.bindFramebuffer(GLC.FRAMEBUFFER, null);
            gl.viewport(0, 0, SCENE_SIZE, SCENE_SIZE);
            gl.clearColor(0, 0, 0.3, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.useProgram(s.tex.program);
            gl.activeTexture(GLC.TEXTURE0);
            gl.bindTexture(GLC.TEXTURE_2D, s.target);
            gl.uniform1i(s.tex.tex, 0);
            gl.uniform4f(s.tex.add, 0, 0, 0, 0);
            drawWith(gl, s.tex, s.quad, 6);
        }
    },
    scissor: {
        setup: function (gl) { return {}; },
        draw: function (gl) {
            gl.viewport(0, 0, SCENE_SIZE, SCENE_SIZE);
            gl.clearColor(0.1, 0.2, 0.9, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.enable(GLC.SCISSOR_TEST);
            gl.scissor(32, 16, 48, 80);
            gl.clearColor(1, 0.9, 0.1, 1);
            gl.clear(GLC.COLOR_BUFFER_BIT);
            gl.disable(GLC.SCISSOR_TEST);
        }
    }
};
var SCENE_NAMES = ['clear', 'triangle', 'zerotexture', 'rendertotexture', 'scissor'];
