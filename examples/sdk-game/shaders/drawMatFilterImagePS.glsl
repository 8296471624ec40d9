// A textured quad through a colour matrix: the straight (not premultiplied) colour as
// the row (r, g, b, a) times "g_colorMat", whose 16 floats read row by row give the new
// red first, plus the offset "g_colorAlpha" (in 0..1). The result is clamped and
// premultiplied again.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
uniform mat4 g_colorMat;
uniform vec4 g_colorAlpha;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec4 t = texture2D(g_Tex0, v_texcoord);
    if (t.a > 0.0) t.rgb /= t.a;
    vec4 m = clamp(t * g_colorMat + g_colorAlpha, 0.0, 1.0);
    vec4 c = vec4(m.rgb * m.a, m.a) * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
