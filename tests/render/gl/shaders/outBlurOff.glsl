// Test program: writes "u_blur_off" times 16 as the colour (its values are small
// fractions of the texture size).
precision highp float;
uniform vec4 u_blur_off;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() { gl_FragColor = u_blur_off * 16.0; }
