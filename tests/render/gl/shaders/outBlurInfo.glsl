// Test program: writes "u_blurInfo" / 256 as the colour (blur sizes and texture sizes
// in pixels).
precision highp float;
uniform vec4 u_blurInfo;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() { gl_FragColor = u_blurInfo / 256.0; }
