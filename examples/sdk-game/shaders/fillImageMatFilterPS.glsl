// A pattern fill through a colour matrix: the repeat of fillImagePS.glsl, then the
// colour matrix of drawMatFilterImagePS.glsl.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
uniform vec4 g_TexRange;
uniform mat4 g_colorMat;
uniform vec4 g_colorAlpha;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec2 origin = g_TexRange.xz;
    vec2 size = max(g_TexRange.yw, vec2(1.0e-6));
    vec4 t = texture2D(g_Tex0, origin + mod(v_texcoord - origin, size));
    if (t.a > 0.0) t.rgb /= t.a;
    vec4 m = clamp(t * g_colorMat + g_colorAlpha, 0.0, 1.0);
    vec4 c = vec4(m.rgb * m.a, m.a) * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
