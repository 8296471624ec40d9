// The vertex program of every built-in 2D program. Positions arrive in canvas pixels,
// origin top-left, y down; "mmat" moves them (the identity unless a draw carries a
// matrix of its own) and the canvas size in the first two floats of "g_DevInfo" maps
// them to clip space. The last two floats of "g_DevInfo" are not read.
attribute vec2 position;
attribute vec2 texcoord;
attribute vec4 color;
uniform mat4 mmat;
uniform vec4 g_DevInfo;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec4 pos = mmat * vec4(position, 0.0, 1.0);
    gl_Position = vec4(pos.x / g_DevInfo.x * 2.0 - 1.0, 1.0 - pos.y / g_DevInfo.y * 2.0, 0.0, 1.0);
    v_texcoord = texcoord;
    v_color = color;
}
