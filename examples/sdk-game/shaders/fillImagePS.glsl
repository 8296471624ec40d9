// A pattern fill: the texture range (u origin, u size, v origin, v size) in "g_TexRange"
// repeats over texture coordinates that run beyond it.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
uniform vec4 g_TexRange;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec2 origin = g_TexRange.xz;
    vec2 size = max(g_TexRange.yw, vec2(1.0e-6));
    vec2 uv = origin + mod(v_texcoord - origin, size);
    vec4 c = texture2D(g_Tex0, uv) * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
