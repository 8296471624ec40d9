// Test program: writes "u_color" as the colour, so a test reads the uniform back.
precision highp float;
uniform vec4 u_color;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() { gl_FragColor = u_color; }
