// Solid colour: the red, green and blue of the vertices, the alpha of the draw.
// Colours leave premultiplied, as the blending expects.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform float g_Alpha;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec4 c = vec4(v_color.rgb * g_Alpha, g_Alpha);
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
