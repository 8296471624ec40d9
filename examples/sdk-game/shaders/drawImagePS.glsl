// A textured quad: the (premultiplied) texel scaled by the alpha of the draw.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec4 c = texture2D(g_Tex0, v_texcoord) * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
